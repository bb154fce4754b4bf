#include "sim/planetcount.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PlanetCount, CommandLineTable) {
    struct {
        std::vector<const char *> args;
        int count;
    } const cases[] = {
        {{}, 5},
        {{"0"}, 5},
        {{"abc"}, 5},
        {{"7", "8"}, 5},
        {{"3.9"}, 3},
        {{"12"}, 12},
        {{"  +12xyz"}, 12},
        {{"65536"}, 5},  // low 16 bits are 0
        {{"-2"}, -2},    // negative: an empty field
        {{"-3.9"}, -3},  // truncated toward zero
        {{"70000"}, 20}, // 4464, more than the table holds
        {{"25"}, 20},
        {{"0x10"}, 5}, // decimal only: reads 0
        {{"inf"}, 5},
        {{"-infinity"}, 5},
        {{"nan"}, 5},
        {{"1e400"}, 5}, // beyond double: reads 0
        {{"2e1"}, 20},
        {{"+-4"}, 5},
        {{"6917529027641082880"}, 20},  // low 16 bits 1024
        {{"18446744073709555712"}, 20}, // 2^64 + 4096, beyond 64 bits: low 16 bits 4096
        {{"-18446744073709555712"}, -4096},
        {{"-6917529027641082880"}, -1024},
        {{"1e20"}, 5}, // a multiple of 65536
    };
    for (const auto &c : cases) {
        std::vector<const char *> argv = {"flyby"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(readplanetcount(static_cast<int>(argv.size()), argv.data()), c.count)
            << (c.args.empty() ? "(none)" : c.args[0]);
    }
}
