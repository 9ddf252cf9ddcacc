#include "vector_width.h"

TVectorWidth WidestVectors()
{
#if ORLUME_X86_VECTORS
    static const TVectorWidth widest = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 ? TVectorWidth::Wide : TVectorWidth::Narrow;
    }();
    return widest;
#else
    return TVectorWidth::None;
#endif
}

bool HasVectors(TVectorWidth width)
{
    switch (width) {
    case TVectorWidth::Wide: return WidestVectors() == TVectorWidth::Wide;
    case TVectorWidth::Narrow: return WidestVectors() != TVectorWidth::None;
    case TVectorWidth::None: return true;
    }
    return false;
}
