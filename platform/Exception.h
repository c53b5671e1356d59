#pragma once
// Errors raised by the class library. A handler never catches them: the
// application's creation step and event dispatch do, and show the message
// (what(), the same text as Message()) in the standard error box.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The clipboard could not be opened (taken) for writing.
class EClipboardException : public Exception {
public:
    using Exception::Exception;
};

// A list control refused a new entry.
class EListError : public Exception {
public:
    using Exception::Exception;
};
