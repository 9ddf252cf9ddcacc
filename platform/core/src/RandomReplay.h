#pragma once

#include <cstdint>
#include <optional>

// Makes every later Randomize take its seed from a fixed sequence that starts
// at seed, so that runs which call Randomize can be replayed; nothing makes
// them go back to the clock but another call with no seed.
void ReplayRandomizeFrom(std::optional<std::uint64_t> seed);
