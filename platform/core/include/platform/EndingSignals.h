#pragma once

#include <csignal>

// While it lives, catches the signals with which a session or a screensaver
// framework asks a program to end (SIGTERM, SIGINT, SIGHUP) with the given
// handler. A signal the program inherited as ignored (as nohup leaves SIGHUP)
// stays ignored. SIGPIPE is ignored meanwhile, so that writing to a display
// connection that has gone away fails as an error the program reports
// instead of killing it. Leaving puts SIGPIPE back as it was and leaves the
// caught signals ignored: the program is ending, and a further request to
// end it must not end it by the signal instead.
class TEndingSignals {
public:
    explicit TEndingSignals(void (*handler)(int));
    ~TEndingSignals();
    // Catches the same signals with another handler from now on, with no
    // moment between in which one of them would be lost or end the program.
    void Handle(void (*handler)(int));
    TEndingSignals(const TEndingSignals&) = delete;
    TEndingSignals& operator=(const TEndingSignals&) = delete;

private:
    struct Watched {
        int number;
        bool caught;
    };
    Watched watched_[3] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}};
    struct sigaction pipeBefore_ {};
};

// The handler of a program that holds nothing that needs saving, whose
// display server frees what its connection held: it ends the program at
// once with status 0, from the handler, whatever the program is doing when
// the signal comes (pausing, drawing a long frame, or waiting on a server
// that is slow, grabbed or stopped).
void EndProgramAtOnce(int);
