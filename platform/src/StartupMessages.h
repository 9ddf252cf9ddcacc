#pragma once

#include <string>

// While it lives, holds back the toolkit's messages. When the toolkit gives
// up (no display to open, no compositor answering), the program ends there
// with status 1 and a message of its own, in a line or two: what is wrong and
// what to do, instead of an abort. On leaving, the messages held back go to
// standard error as usual.
class StartupMessages {
public:
    explicit StartupMessages(std::string program);
    ~StartupMessages();
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;
};
