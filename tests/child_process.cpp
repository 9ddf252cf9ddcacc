/*
 * Starts child programs for the tests, follows them through waitpid and /proc, and offers the
 * polling, file and command helpers the tests share. A child's life runs from fork and exec in the
 * constructor, through polls that reap it and store its status, to a kill in the destructor if it
 * still runs. Running, WaitUntilIdle and the destructor all go through WaitExit, so the stored
 * status is the one record that the process has ended.
 */
#include "child_process.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The parent returns once fork succeeds, so a command that cannot be executed does not throw here:
// it shows later as exit status 127.
ChildProcess::ChildProcess(const std::vector<std::string>& command, int keepFd, const std::string& errorFile)
{
    // Built before the fork, so the child need not allocate memory; the pointers refer to the
    // strings in command, and execvp needs the null at the end.
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // A test stopped by a timeout takes its programs and X server with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!errorFile.empty()) {
            const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) dup2(fd, 2);
        }
        // Standard input, output and error stay open. With the default keepFd of -1 nothing
        // matches, so every descriptor from 3 to 255 is closed.
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd) close(fd);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and stream buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    // Running also reaps a child that has already ended. After SIGKILL a wait is still needed, or
    // the child would stay a zombie.
    if (Running()) {
        kill(pid_, SIGKILL);
        WaitExit(std::chrono::seconds(5));
    }
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A child can be reaped only once, so its status is kept and later calls return it at once.
    while (!status_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A child ended by SIGKILL, signal 9, gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Checked after waitpid, so a timeout of zero still polls once, which Running relies on.
        if (std::chrono::steady_clock::now() >= deadline) break;
        Pause(std::chrono::milliseconds(10));
    }
    return status_;
}

long ChildProcess::MemoryKiB(const std::string& field) const
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    // Reached when the file cannot be read or has no such line.
    return -1;
}

long ChildProcess::ProcessorTicks() const
{
    // The command's name, in parentheses, may hold spaces: the fields that
    // follow are counted from its closing parenthesis.
    const std::string stat = FileText("/proc/" + std::to_string(pid_) + "/stat");
    const auto end = stat.rfind(')');
    if (end == std::string::npos) return -1;
    // Skips the parenthesis and the space after it, so the first word read is field 3. Fields 14
    // and 15 are the user and system time.
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long user = 0, system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stol(field);
        if (number == 15) system = std::stol(field);
    }
    return user + system;
}

bool ChildProcess::WaitUntilIdle(std::chrono::milliseconds timeout) const
{
    constexpr int StillSamples = 3;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    long before = ProcessorTicks();
    int still = 0;
    while (std::chrono::steady_clock::now() < deadline && Running()) {
        Pause(std::chrono::milliseconds(100));
        const long now = ProcessorTicks();
        // Any change starts the count again, so true takes three equal samples in a row, about 300
        // ms without a tick. A process that ends meanwhile gives false.
        still = now == before ? still + 1 : 0;
        if (still == StillSamples) return true;
        before = now;
    }
    return false;
}

bool ChildProcess::Running() const { return !WaitExit(std::chrono::milliseconds(0)); }

std::string FileText(const std::string& path)
{
    // A file under /proc of a process that ends while it is read fails the
    // read, and the stream library throws for that: it reads as empty.
    try {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

std::vector<std::pair<std::string, int>> ProcessesWith(const std::string& variable, const std::string& value)
{
    std::vector<std::pair<std::string, int>> found;
    // The newline ties the match to the start of an entry: DISPLAY=:1 is not found inside
    // WAYLAND_DISPLAY=:1. The text searched gets one in front too, for its first entry.
    std::string wanted = "\n";
    wanted.append(variable).append("=").append(value);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string pid = entry.path().filename().string();
        // Only numeric names are processes; this also passes over links such as /proc/self.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string environment = "\n";
        environment += FileText(entry.path().string() + "/environ");
        // The kernel separates the entries with null characters.
        std::replace(environment.begin(), environment.end(), '\0', '\n');
        const std::size_t at = environment.find(wanted);
        const std::size_t after = at + wanted.size();
        // The character after the value must end it, so :1 does not match an entry holding :10.
        if (at == std::string::npos || after >= environment.size() || (environment[after] != '\n' && environment[after] != ',')) continue;
        std::string name = FileText(entry.path().string() + "/comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        found.emplace_back(name, std::stoi(pid));
    }
    return found;
}

void EndProcessesWith(const std::string& variable, const std::string& value)
{
    // Asked first, so that a file system in user space (gvfs's, the document
    // portal's) is unmounted by its own daemon; killed after a while.
    for (const auto& [name, pid] : ProcessesWith(variable, value)) kill(pid, SIGTERM);
    for (int attempt = 0; attempt < 100 && !ProcessesWith(variable, value).empty(); ++attempt) Pause(std::chrono::milliseconds(20));
    // Listed afresh, so that only processes still present are killed, including ones started since
    // the first pass.
    for (const auto& [name, pid] : ProcessesWith(variable, value)) kill(pid, SIGKILL);
}

std::vector<std::string> NonEmptyLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    return output;
}

void Pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout, std::chrono::milliseconds every)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tried before the clock, so it is tested at least once, and again after the
    // last pause.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Pause(every);
    }
    return true;
}

bool WaitUntilReady(const ChildProcess& tool, const std::string& errorFile)
{
    WaitUntil([&] { return FileText(errorFile).find("ready") != std::string::npos || !tool.Running(); }, PictureTime);
    // The wait also succeeds when the tool ends, so both facts are asked again: a tool that said
    // ready and then ended gives false.
    return tool.Running() && FileText(errorFile).find("ready") != std::string::npos;
}

std::vector<int> SharedMemoryCreatedBy(int pid)
{
    // A line of the kernel's table: key, id, permissions, size, creator's pid, ...
    std::istringstream table(FileText("/proc/sysvipc/shm"));
    std::string line;
    // Drops the row of column titles.
    std::getline(table, line);
    std::vector<int> found;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0;
        int id = 0;
        std::string permissions;
        long size = 0;
        int creator = 0;
        if (fields >> key >> id >> permissions >> size >> creator && creator == pid) found.push_back(id);
    }
    return found;
}
