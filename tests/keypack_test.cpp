// Packed keys: what packkeys writes reads back the same, anything else is
// refused, a pack token plays as the plain tokens it stands for, and a long
// session packs into a link that servers take.
#include "runscript.h"
#include "script/keypack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct packing {
    std::vector<packedkey> keys;
    long long trailing;
};

bool same(const packing &a, const packing &b) {
    if (a.trailing != b.trailing || a.keys.size() != b.keys.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
        if (a.keys[i].steps != b.keys[i].steps || a.keys[i].code != b.keys[i].code) {
            return false;
        }
    }
    return true;
}

// A session as a person plays it: a few keys, often held (the same key
// after the same stretch), otherwise after stretches of a few thousand steps.
packing session(int count) {
    packing p{{}, 1234};
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int codes[] = {54, 52, 56, 50, 32, 83, 0, 73};
    for (int i = 0; i < count; ++i) {
        if (i > 0 && next() % 3 == 0) {
            p.keys.push_back(p.keys.back()); // a held key's repeat
        } else {
            p.keys.push_back({static_cast<long long>(100 + next() % 20000), codes[next() % 8]});
        }
    }
    return p;
}

} // namespace

TEST(KeyPack, WhatIsPackedReadsBackTheSame) {
    constexpr long long most = 1LL << 62;
    const packing cases[] = {
        {{}, 0},
        {{}, most},
        {{{0, 0}}, 0},
        {{{0, 255}, {0, 255}, {0, 255}}, 7},
        {{{most, 54}, {0, 54}, {most, 13}, {1, 1}, {2, 2}, {3, 3}, {1, 4}}, 1},
        {{{5, 10}, {9, 20}, {17, 30}, {8, 10}, {4, 20}, {4, 30}, {4, 40}, {4, 10}}, 0},
        {{{1000, 54}, {1000, 54}, {1999, 54}, {4000, 115}, {1, 115}, {65536, 0}}, 99},
        session(500),
    };
    for (const packing &c : cases) {
        const std::string data = packkeys(c.keys, c.trailing);
        EXPECT_EQ(data.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789-_"),
                  std::string::npos)
            << data;
        packing back{{}, -1};
        ASSERT_TRUE(unpackkeys(data, back.keys, back.trailing)) << data;
        EXPECT_TRUE(same(back, c)) << data;
    }
}

TEST(KeyPack, AnythingElseIsRefused) {
    const std::string good = packkeys({{1000, 54}, {1000, 54}, {20, 115}}, 5);
    std::vector<packedkey> keys;
    long long trailing = 0;
    ASSERT_TRUE(unpackkeys(good, keys, trailing));
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1), // cut short
        good + "A",                      // a character too many
        good.substr(0, 2) + "=" + good.substr(3),
        good.substr(0, 2) + "+" + good.substr(3),
        "_____________", // a count of keys far beyond the bits that follow
        "A_",            // no keys, then padding bits that are not 0
        "Af___________", // no keys, a stretch of bit length 63: beyond 2^62
    };
    for (const std::string &bad : cases) {
        EXPECT_FALSE(unpackkeys(bad, keys, trailing)) << bad;
    }
}

TEST(KeyPack, APackTokenPlaysAsThePlainTokens) {
    const packing p = {{{100, 54}, {0, 32}, {250, 54}, {250, 115}}, 300};
    const std::string plain =
        "steps:100 key:54 key:32 steps:250 key:54 steps:250 key:115 steps:300";
    const scriptedrun a = runscript(plain, {"3"});
    const scriptedrun b = runscript("pack:" + packkeys(p.keys, p.trailing), {"3"});
    EXPECT_TRUE(a.trace == b.trace);
    EXPECT_EQ(a.status, b.status);
    keyscript script;
    std::string error;
    EXPECT_FALSE(parsekeyscript("steps:5 pack:A_", script, error));
    EXPECT_EQ(error.rfind("bad key script token 'pack:A_'", 0), 0u) << error;
}

TEST(KeyPack, ALongSessionFitsALink) {
    // 4000 keys in the plain tokens, as a link holds them (a colon takes
    // three characters there, a space one), against the packed form.
    const packing p = session(4000);
    std::size_t plain = 0;
    for (const packedkey &k : p.keys) {
        plain += std::string("steps%3A" + std::to_string(k.steps) + "+key%3A" +
                             std::to_string(k.code) + "+")
                     .size();
    }
    const std::string data = packkeys(p.keys, p.trailing);
    EXPECT_GT(plain, 80000u);
    EXPECT_LT(data.size(), 12000u) << "plain " << plain;
}
