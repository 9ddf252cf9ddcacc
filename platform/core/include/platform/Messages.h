#pragma once

#include <string>

// What the program says on standard error: each message a line (or lines)
// after the program's name, which the command line gives once, as the
// program starts (see TCommandLine), so that no part needs to be told it.

// The name messages begin with, until it is given anew; windows of the
// program's own carry it too, as their class.
void SetProgramName(std::string name);
const std::string& ProgramName();
// Says the message after the program's name; nothing for an empty one.
void Say(const std::string& message);
