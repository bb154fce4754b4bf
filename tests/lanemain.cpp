// The tests' main for code built for processor features the baseline lacks:
// where this processor lacks them it says so and runs nothing.
#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool processorhas() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") && __builtin_cpu_supports(FLYBY_LANENEEDS);
#else
    return true;
#endif
}

} // namespace

int main(int argc, char **argv) {
    if (!processorhas()) {
        std::printf("skipped: this processor lacks %s, which these tests are built for\n",
                    FLYBY_LANENEEDS);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
