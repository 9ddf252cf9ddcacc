#pragma once

// Whether the build holds x86 vector code, chosen at run time by what the
// processor has: the one place that asks. Every x86-64 processor has the
// 128-bit vectors of SSE2; the 256-bit ones of AVX2 are asked for.
#if defined(__x86_64__) && defined(__GNUC__)
#define PLATFORM_X86_VECTORS 1
#else
#define PLATFORM_X86_VECTORS 0
#endif

// True when the processor has AVX2, found out once; false where the build
// holds no x86 vector code.
bool ProcessorHasAvx2();
