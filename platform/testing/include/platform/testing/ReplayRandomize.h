#pragma once

#include <cstdint>

// For as long as it lives, makes every Randomize take its seed from a fixed
// sequence that starts at the given seed, so that a test can replay runs that
// call Randomize. Leaving its scope puts Randomize back on the clock.
class TReplayRandomize {
public:
    explicit TReplayRandomize(std::uint64_t seed);
    ~TReplayRandomize();
    TReplayRandomize(const TReplayRandomize&) = delete;
    TReplayRandomize& operator=(const TReplayRandomize&) = delete;
};
