/*
 * Keeps the declared program name in a static built on first use.
 */
#include "ProgramName.h"

namespace {

std::string& Declared()
{
    static std::string name = "metaballs";
    return name;
}

} // namespace

void DeclareProgramName(std::string name) { Declared() = std::move(name); }

const std::string& DeclaredProgramName() { return Declared(); }
