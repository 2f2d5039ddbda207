/*
 * Keeps the chosen RasterVectors setting in an atomic, starting at AVX2 where the processor
 * reports it and SSE2 otherwise; setRasterVectors returns false for AVX2 without that support.
 */
#include "gui/graphics/devicePixels.h"

namespace {

bool HasAvx2()
{
#if PIXEL_HAS_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace

std::atomic<RasterVectors> g_rasterVectors { HasAvx2() ? RasterVectors::Avx2 : RasterVectors::Sse2 };

bool setRasterVectors(RasterVectors vectors)
{
    if (vectors == RasterVectors::Avx2 && !HasAvx2())
        return false;
    g_rasterVectors = vectors;
    return true;
}

RasterVectors rasterVectors()
{
    return g_rasterVectors;
}
