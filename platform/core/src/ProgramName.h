#pragma once

#include <string>

// The program's name, as its command line declares it: what its messages
// begin with, and what the desktop knows it by (its launcher, its icon, its
// window's class), whatever name it was started by.
void DeclareProgramName(std::string name);
// The name declared, or "metaballs" before any is.
const std::string& DeclaredProgramName();
