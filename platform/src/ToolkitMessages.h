#pragma once

#include <string>

// Owns what the toolkit says. From the first ToolkitMessages on, every
// message of the toolkit goes through one handler for the rest of the
// process: the Wayland platform's notice that it loaded no buffer
// integration (it is asked for none) is dropped, and the rest goes on to the
// handler that was there before, which by default formats by
// QT_MESSAGE_PATTERN. While a ToolkitMessages lives, as the toolkit starts,
// the messages are held back instead. When the toolkit gives up (no display
// to open, no compositor answering), the program ends there with status 1
// and a message of its own, in a line or two: what is wrong and what to do,
// instead of an abort. On leaving, the messages held back go on as usual.
class ToolkitMessages {
public:
    // The display the command line names (-display), if it names one, is
    // the one a message about opening it speaks of.
    explicit ToolkitMessages(std::string displayOption);
    ~ToolkitMessages();
    ToolkitMessages(const ToolkitMessages&) = delete;
    ToolkitMessages& operator=(const ToolkitMessages&) = delete;

    // Ends the program with status 1 and a message when the toolkit's
    // settings cannot work: a scale factor that is not a number above 0.
    // Called before the toolkit starts.
    void RefuseUnworkableSettings() const;
    // Ends the program with status 1 and a message when the toolkit, though
    // started, cannot show a window: no screen, or one of fewer than 15 bits
    // of colour. Called once the toolkit has started.
    void RefuseUnusableScreens() const;
};
