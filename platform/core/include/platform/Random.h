#pragma once

#include <cstdint>

// Seeds the generator afresh: from the clock and the system's entropy, so that
// no two calls give the same sequence, even within one millisecond.
void Randomize();

// Returns a uniform integer 0..range-1 (0 when range is not positive), without modulo bias.
int Random(int range);

// Seeds the generator with a fixed value, for a repeatable sequence.
void RandSeed(std::uint64_t seed);

