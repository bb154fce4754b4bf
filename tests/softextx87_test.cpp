// The software extended type against the x87 itself: a fixed slice of the
// random operand sets that softextcheck runs by the billion.
#include "yardsticks/extcases.h"

#include <gtest/gtest.h>

TEST(SoftExtX87, AgreesOnAMillionOperandSets) {
    extgen gen(7);
    int printed = 0;
    long long differences = 0;
    for (int n = 0; n < 1'000'000; ++n) {
        differences += checkcase(gen.next(), printed);
    }
    EXPECT_EQ(differences, 0);
}
