/*
 * Asks the processor once whether it has AVX2; builds without x86 vectors answer false.
 */
#include "platform/Processor.h"

bool ProcessorHasAvx2()
{
#if PLATFORM_X86_VECTORS
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}
