/*
 * Asks the processor about each feature on the first call and keeps the answer in a function-local
 * static.
 */
#include "graphics/CpuFeatures.h"

namespace Zelvane {

bool CpuHasAvx2()
{
    static bool const Has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return Has;
}

bool CpuHasSsse3()
{
    static bool const Has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return Has;
}

} // namespace Zelvane
