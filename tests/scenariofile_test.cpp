// The scenario file layout and the names saves use, without any file.
#include "scenario/scenario.h"
#include "scenario/scenariofile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Encodes into a buffer of the largest size and returns just the bytes that were written, so a
// test can check the length as well as the contents.
std::vector<unsigned char> encoded(const scenariorecord &r) {
    unsigned char bytes[scenariomaxbytes];
    const std::size_t size = encodescenario(r, bytes);
    return {bytes, bytes + size};
}

scenariorecord decoded(const std::vector<unsigned char> &bytes) {
    scenariorecord r;
    std::memset(&r, 0x5a, sizeof r); // stale values that decoding must overwrite
    decodescenario(bytes.data(), bytes.size(), r);
    return r;
}

} // namespace

TEST(ScenarioFile, WordsAreSignedLowByteFirstWithNothingBetween) {
    scenariorecord r{};
    r.startx = 5;
    r.starty = -2;
    r.planets.planetcount = 2;
    r.planets.planetx[0] = 0x1234;
    r.planets.planety[0] = -32768;
    r.planets.planetgm[0] = 32767;
    r.planets.planetx[1] = 640;
    r.planets.planety[1] = 31;
    r.planets.planetgm[1] = 10614;
    // Negative words are two's complement: -2 is 0xfffe, stored as fe ff, and -32768 is 0x8000,
    // stored as 00 80. The last word, 10614, is 0x2976, stored as 76 29.
    const std::vector<unsigned char> expected = {
        0x05, 0x00, 0xfe, 0xff, 0x02, 0x00,                                     // start, count
        0x34, 0x12, 0x00, 0x80, 0xff, 0x7f, 0x80, 0x02, 0x1f, 0x00, 0x76, 0x29, // planets
    };
    EXPECT_EQ(encoded(r), expected);

    const scenariorecord back = decoded(expected);
    // The comparison covers the whole record, so the table entries past the two planets must have
    // been cleared from 0x5a to zero as well.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0) << "every field, and zero past the count";
}

TEST(ScenarioFile, CountWithoutRecords) {
    // Zero and negative counts are written and read as they stand, with no
    // records; a count above the table's capacity reads its first 20 records.
    for (const int count : {0, -1, -32768}) {
        scenariorecord r{};
        r.startx = 7;
        r.starty = 9;
        r.planets.planetcount = static_cast<std::int16_t>(count);
        r.planets.planetx[0] = 99; // past the count: not written
        const std::vector<unsigned char> bytes = encoded(r);
        // Three words of two bytes: startx, starty and the count.
        ASSERT_EQ(bytes.size(), 6u) << count;
        EXPECT_EQ(decoded(bytes).planets.planetcount, count);
        EXPECT_EQ(decoded(bytes).planets.planetx[0], 0) << count;
    }
}

TEST(ScenarioFile, CountAboveCapacityKeepsTheFirst20Records) {
    std::vector<unsigned char> bytes = {1, 0, 2, 0, 25, 0};
    // The record words are 10 * i + word, at most 242, so each fits its low byte and tells which
    // planet and field it belongs to.
    for (int i = 0; i < 25; ++i) {
        for (int word = 0; word < 3; ++word) {
            bytes.push_back(static_cast<unsigned char>(10 * i + word));
            bytes.push_back(0);
        }
    }
    const scenariorecord r = decoded(bytes);
    ASSERT_EQ(r.planets.planetcount, 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(r.planets.planetx[i], 10 * i);
        EXPECT_EQ(r.planets.planety[i], 10 * i + 1);
        EXPECT_EQ(r.planets.planetgm[i], 10 * i + 2);
    }
    // 6 bytes of header and 20 records of 6 bytes make 126.
    EXPECT_EQ(encoded(r).size(), 126u) << "saved back as 20 planets";
    // The header is left out of the comparison because its count was 25 in the source bytes and is
    // 20 now.
    EXPECT_TRUE(std::equal(bytes.begin() + 6, bytes.begin() + 126, encoded(r).begin() + 6));
}

// The last letter advances, and a Z turns into A and carries to the left. AZZ becomes BAA, while a
// carry out of the first letter adds one, as ZZ becomes AAA. The empty result marks the names as
// used up, and a save refuses it.
TEST(SaveNames, SuffixCountsInCapitalLetters) {
    struct {
        const char *from, *to;
    } const cases[] = {
        {"A", "B"},    {"Y", "Z"},     {"Z", "AA"},           {"AA", "AB"},    {"AZ", "BA"},
        {"ZZ", "AAA"}, {"AZZ", "BAA"}, {"ZZZZZZ", "AAAAAAA"}, {"ZZZZZZZ", ""}, // no room for an
                                                                               // eighth letter:
                                                                               // every name is used
    };
    for (const auto &c : cases) {
        char suffix[savetempsize] = {};
        std::strcpy(suffix, c.from);
        advancesuffix(suffix);
        EXPECT_STREQ(suffix, c.to) << c.from;
    }
}
