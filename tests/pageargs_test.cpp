// The page's parameters as the page hands them over: the window's pace, then
// flyby-headless's options, with messages that name the page's parameters.
#include "web/pageargs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(PageArgs, ValuesAndMessagesInThePagesTerms) {
    const struct {
        std::vector<const char *> argv;
        std::string error; // "" when read
        long long pace;
        std::optional<long long> clock;
        std::vector<std::string> args;
    } cases[] = {
        {{"flyby", "--pace", "100", "--clock", "12", "--keys", "steps:5", "--", "7"},
         "",
         100,
         12,
         {"7"}},
        {{"flyby", "--pace", "max", "--clock", "-4", "--"}, "", 0, -4, {}},
        {{"flyby", "--clock", "12", "--", "-3"}, "", defaultpace, 12, {"-3"}},
        {{"flyby", "--pace", "fast", "--clock", "1"},
         "pace takes steps a second (1 or more) or max, not 'fast'",
         0,
         {},
         {}},
        // The page passes any run of digits: one past the range is its
        // clock, not an option the user never wrote.
        {{"flyby", "--pace", "max", "--clock", "9223372036854775808", "--", "5"},
         "clock takes whole seconds, not '9223372036854775808'",
         0,
         {},
         {}},
        {{"flyby", "--pace", "max", "--clock", "1", "--keys"}, "keys needs a value", 0, {}, {}},
    };
    for (const auto &c : cases) {
        pageargs read;
        std::string error;
        const bool ok = readpageargs(static_cast<int>(c.argv.size()), c.argv.data(), read, error);
        EXPECT_EQ(ok, c.error.empty()) << c.error;
        EXPECT_EQ(error, c.error);
        if (ok) {
            EXPECT_EQ(read.pace, c.pace);
            EXPECT_EQ(read.options.clock, c.clock);
            EXPECT_EQ(read.options.args, c.args);
        }
    }
}
