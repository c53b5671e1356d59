// Project1: the program's entry. The arguments are data, never options:
// nothing here or in the platform parses them.

#include "platform/Application.h"
#include "platform/Arguments.h"
#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
    setProgramArguments(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    Application->EndProcess(runExitStatus());
}
