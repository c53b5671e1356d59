#pragma once
// Identifiers of the program's resources (dulmo.rc.in), shared by the
// resource script and the code that loads them.

#define DULMO_ICON 1
