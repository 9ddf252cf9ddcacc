/*
 * Passes the seed on at construction and an empty optional at destruction.
 */
#include "platform/testing/ReplayRandomize.h"

#include "RandomReplay.h"

TReplayRandomize::TReplayRandomize(std::uint64_t seed) { ReplayRandomizeFrom(seed); }

TReplayRandomize::~TReplayRandomize() { ReplayRandomizeFrom(std::nullopt); }
