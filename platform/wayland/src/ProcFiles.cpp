/*
 * Reads a file whole into a string, and finds a variable's value in such text when it is an
 * environment block.
 */
#include "ProcFiles.h"

#include <fcntl.h>
#include <unistd.h>

namespace ProcFiles {

std::string Text(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char chunk[4096];
    // A failed read ends the loop as the file's end does: what came before it is returned.
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

std::string VariableOf(const std::string& environment, const std::string& name)
{
    const std::string prefix = name + "=";
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = environment.find('\0', at);
        const std::string entry = environment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The prefix holds the '=', so "HOME" does not match "HOMEPAGE=x"; the first match wins.
        if (entry.rfind(prefix, 0) == 0) return entry.substr(prefix.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

} // namespace ProcFiles
