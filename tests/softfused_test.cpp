// The software type's fused expressions against the same expressions one
// operation at a time and against the x87 (where there is one): a fixed
// slice of the operand sets that softextcheck fused runs by the billion.
#include "yardsticks/fusedcases.h"

#include <gtest/gtest.h>

TEST(SoftFused, AgreesOnAMillionOperandSets) {
    fusedgen gen(11);
    fusedcount counts[expressions];
    int printed = 0;
    for (int n = 0; n < 1'000'000; ++n) {
        checkfused(gen.next(), counts, printed);
    }
    for (int i = 0; i < expressions; ++i) {
        EXPECT_EQ(counts[i].slow, 0) << expressionnames[i] << " against one operation at a time";
        EXPECT_EQ(counts[i].hard, 0) << expressionnames[i] << " against the x87";
    }
}
