/*
 * Clears the upper halves of the AVX registers when the processor has AVX; on other targets or
 * compilers it does nothing.
 */
#include "db/VectorRegisters.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace qelvan::db {

namespace {

__attribute__((target("avx"))) void zeroUpperHalves() noexcept
{
    _mm256_zeroupper();
}

bool hasAvx() noexcept
{
    // The processor is checked once, on the first call.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

} // namespace

void releaseWideRegisters() noexcept
{
    if (hasAvx())
        zeroUpperHalves();
}

} // namespace qelvan::db

#else

namespace qelvan::db {

void releaseWideRegisters() noexcept {}

} // namespace qelvan::db

#endif
