#pragma once

#include <string>

// While it lives, holds back the toolkit's messages. When the toolkit gives
// up (no display to open, no compositor answering), the program ends there
// with status 1 and a message of its own, in a line or two: what is wrong and
// what to do, instead of an abort. On leaving, the messages held back go to
// standard error as usual.
class StartupMessages {
public:
    // The display the command line names (-display), if it names one, is
    // the one a message about opening it speaks of.
    StartupMessages(std::string program, std::string displayOption);
    ~StartupMessages();

    // Ends the program with status 1 and a message when the toolkit's
    // settings cannot work: a scale factor that is not a number above 0.
    // Called before the toolkit starts.
    void RefuseUnworkableSettings() const;
    // Ends the program with status 1 and a message when the toolkit, though
    // started, cannot show a window: no screen, or one of fewer than 15 bits
    // of colour. Called once the toolkit has started.
    void RefuseUnusableScreens() const;
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;
};
