// The window's help card: every line fits the picture, and the card carries
// this run's facts.
#include "window/helpcard.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(HelpCard, FitsThePictureAndSaysThisRunsFacts) {
    const std::string longdir = "/home/someone" + std::string(200, 'd') + "/flights";
    const struct {
        helpfacts facts;
        std::vector<std::string> shown; // each on some line
    } cases[] = {
        {{10000, 1766620800, "flyby --clock 1766620800 5", 5, "/home/someone/flights"},
         {"10000 steps a second", "1766620800", "flyby --clock 1766620800 5",
          "/home/someone/flights", "Num Lock", "Pause", "Scroll Lock", "Planets         5"}},
        {{0, std::nullopt, "", 20, longdir}, {"unpaced", "Planets         20", "/flights"}},
    };
    for (const auto &c : cases) {
        const std::vector<std::string> card = helpcard(c.facts);
        for (const std::string &line : card) {
            EXPECT_LE(line.size(), 76u) << line;
        }
        for (const std::string &text : c.shown) {
            EXPECT_TRUE(std::any_of(card.begin(), card.end(), [&](const std::string &line) {
                return line.find(text) != std::string::npos;
            })) << text;
        }
    }
}
