/*
 * Draws random integers from one 64-bit Mersenne Twister shared by the whole process, without
 * locking. Randomize reseeds it from fresh entropy, or from a replay chain once
 * ReplayRandomizeFrom has given a seed.
 */
#include "platform/Random.h"

#include "RandomReplay.h"

#include <chrono>
#include <limits>
#include <optional>
#include <random>

namespace {

std::mt19937_64 generator{0};
std::optional<std::uint64_t> replaySeeds;

// Spreads the bits of a value over the whole word (splitmix64's finaliser).
std::uint64_t Mix(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

std::uint64_t FreshSeed()
{
    static std::uint64_t calls = 0;
    static std::random_device entropy;
    const auto now = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const std::uint64_t noise = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
    // The call counter changes the seed even when the clock has not moved.
    return Mix(now ^ Mix(noise ^ Mix(++calls)));
}

} // namespace

void Randomize()
{
    // Each replayed seed is mixed from the last, so successive calls differ yet repeat from run to
    // run.
    if (replaySeeds) {
        *replaySeeds = Mix(*replaySeeds);
        generator.seed(*replaySeeds);
    } else {
        generator.seed(FreshSeed());
    }
}

int Random(int range)
{
    if (range <= 0) return 0;
    const auto n = static_cast<std::uint64_t>(range);
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Draws are taken from the largest multiple of n below 2^64, so every
    // result is equally likely.
    const std::uint64_t excess = (max % n + 1) % n;
    // For n = 10 the excess is 6, so the top 6 draws are thrown back; a power of two has no
    // excess.
    std::uint64_t draw = generator();
    while (excess != 0 && draw > max - excess) draw = generator();
    return static_cast<int>(draw % n);
}

void RandSeed(std::uint64_t seed) { generator.seed(seed); }

void ReplayRandomizeFrom(std::optional<std::uint64_t> seed)
{
    replaySeeds = seed;
    if (seed) generator.seed(*seed);
}
