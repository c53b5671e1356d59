// What an exception that nothing catches ends the program with, in the
// executables that link the C++ runtime in (dulmo and the keepers).
//
// The runtime's own handler (__gnu_cxx::__verbose_terminate_handler) names
// the exception's type, and for that it links in the runtime's whole name
// demangler: some 45 kB, an eighth of the program a user starts, which
// every run maps. The
// platform catches every error in its dispatch, so this handler only ends a
// program that has gone wrong: it says so in one line and aborts, as the
// runtime's does, without the type's name. Defined here, the runtime's
// definition (and the demangler with it) is never taken from its archive.

#include <exception>
#include <cstdlib>
#include <unistd.h>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    static constexpr char message[] = "terminate called: an exception was not caught\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    std::abort();
}

}  // namespace __gnu_cxx
