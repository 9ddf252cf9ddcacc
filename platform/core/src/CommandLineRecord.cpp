/*
 * Holds the program name and display in one record that the setters overwrite and the getters
 * return by reference.
 */
#include "CommandLineRecord.h"

namespace {

struct Record {
    std::string programName = "metaballs";
    std::string display;
};

Record& TheRecord()
{
    // Built on first use, so callers during static initialisation find it ready.
    static Record record;
    return record;
}

} // namespace

void RecordProgramName(std::string name) { TheRecord().programName = std::move(name); }

const std::string& RecordedProgramName() { return TheRecord().programName; }

void RecordDisplay(std::string display) { TheRecord().display = std::move(display); }

const std::string& RecordedDisplay() { return TheRecord().display; }
