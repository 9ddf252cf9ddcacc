#pragma once

#include <string>

// Reading what /proc tells of other processes.
namespace ProcFiles {

// The whole of a file, read with the system's calls: a process that ends
// while its file is read fails the read (ESRCH), for which the stream
// library throws. Empty when it cannot be read.
std::string Text(const std::string& path);

// The value of a variable in an environment as /proc/PID/environ holds it
// (entries ended by zero bytes); empty when it is not set.
std::string VariableOf(const std::string& environment, const std::string& name);

} // namespace ProcFiles
