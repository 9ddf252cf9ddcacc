#pragma once

#include <string>

// What the program's command line said, kept for the parts of the layer
// that start without it (the application object): the program's declared
// name, which its messages begin with and the desktop knows it by (its
// launcher, its icon, its window's class) whatever name it was started by;
// and the display the toolkit's -display option names.
void RecordProgramName(std::string name);
// The name declared, or "metaballs" before any is.
const std::string& RecordedProgramName();

void RecordDisplay(std::string display);
// The display -display named, or nothing.
const std::string& RecordedDisplay();
