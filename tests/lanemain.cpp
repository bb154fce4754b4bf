// The tests' main for code built for processor features the baseline lacks:
// where this processor lacks them it says so and runs nothing. FLYBY_LANELEVEL
// names them: 1 FMA3, 2 AVX2 and FMA3, 3 AVX-512 (F, DQ, VL) as well.
#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool processorhas() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool fma = __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
    const bool avx2 = fma && __builtin_cpu_supports("avx2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") &&
                        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    const bool has[] = {true, fma, avx2, avx512};
    return has[FLYBY_LANELEVEL];
#else
    return true;
#endif
}

} // namespace

int main(int argc, char **argv) {
    if (!processorhas()) {
        const char *const names[] = {"", "FMA3", "AVX2", "AVX-512"};
        std::printf("skipped: this processor lacks %s, which these tests are built for\n",
                    names[FLYBY_LANELEVEL]);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
