#include "sim/planetcount.h"

#include <gtest/gtest.h>

#include <string>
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

// However long the text, every build reads the number it holds, rounded as
// the decimal's full value says: 2^53 + 1 is halfway between two doubles
// and rounds to even (2^53, whose low 16 bits are 0), but anything past it,
// however far down, rounds up (2^53 + 2).
TEST(PlanetCount, LongTextReadsAsItsValue) {
    const std::string zeros(900, '0');
    const struct {
        std::string arg;
        int count;
    } cases[] = {
        {std::string(600, '0') + "7", 7},
        {"7." + zeros + "1", 7},
        {"0." + zeros + "7e901", 7},
        {"7e" + zeros, 7},
        {"7e-" + zeros + "1", 5},
        {"7e1" + zeros, 5}, // beyond double: reads 0
        {"7e" + zeros + "1", 20},
        {"0." + zeros, 5},
        {"9007199254740993", 5},
        {"9007199254740993." + zeros + "1", 2},
        {"9007199254740993" + zeros + "e-900", 5},
        {"9007199254740993" + zeros + "1e-901", 2},
        {"-9007199254740993." + zeros + "1", -2},
        {"." + zeros + "12e902", 12},
        {"12." + std::string(5000, '9') + "x", 13},
    };
    for (const auto &c : cases) {
        const char *argv[] = {"flyby", c.arg.c_str()};
        EXPECT_EQ(readplanetcount(2, argv), c.count)
            << c.arg.substr(0, 40) << "... (" << c.arg.size() << " characters)";
    }
}
