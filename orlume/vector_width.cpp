/*
 * Turns the processor's AVX2 answer into the widest usable width, against which requested widths
 * are checked.
 */
#include "vector_width.h"

namespace orlume {

TVectorWidth WidestVectors()
{
#if PLATFORM_X86_VECTORS
    return ProcessorHasAvx2() ? TVectorWidth::Wide : TVectorWidth::Narrow;
#else
    return TVectorWidth::None;
#endif
}

bool HasVectors(TVectorWidth width)
{
    switch (width) {
    case TVectorWidth::Wide: return WidestVectors() == TVectorWidth::Wide;
    // Wide passes too, since a processor with AVX2 also runs 128-bit vectors.
    case TVectorWidth::Narrow: return WidestVectors() != TVectorWidth::None;
    case TVectorWidth::None: return true;
    }
    return false;
}

} // namespace orlume
