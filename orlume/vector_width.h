#pragma once

// PLATFORM_X86_VECTORS, the layer's one probe, says whether the build holds
// the x86 vector paths.
#include "platform/Processor.h"

namespace orlume {

// The vectors the smooth field's loops may use: 256-bit ones (AVX2), the
// 128-bit ones every x86-64 processor has (SSE2), or none at all. Each is a
// path of its own through the stamping and the drain, kept equal to ShadeAt.
enum class TVectorWidth { Wide, Narrow, None };

// The widest vectors this processor has, found out once.
TVectorWidth WidestVectors();

// True when this processor has vectors of the width (None it always has).
bool HasVectors(TVectorWidth width);

} // namespace orlume
