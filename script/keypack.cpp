// Keys and steps packed into bits, six to a character. A stretch is most
// often as long as the one before (a held key's repeats) or about as long
// (its bit length one off), and a key is most often one of the last three:
// each is a few bits then, and written in full otherwise.
#include "script/keypack.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace {

constexpr long long moststeps = 1LL << 62;

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int digitof(char c) {
    const char *end = alphabet + 64;
    const char *at = std::find(alphabet, end, c);
    return at == end ? -1 : static_cast<int>(at - alphabet);
}

// What both sides keep: the stretch before and its bit length, and the
// codes used last, latest first.
struct model {
    long long steps = 0;
    int length = 0;
    std::array<int, 3> recent = {0, 0, 0};

    void use(int code) {
        auto at = std::find(recent.begin(), recent.end(), code);
        if (at == recent.end()) {
            --at;
        }
        std::copy_backward(recent.begin(), at, at + 1);
        recent[0] = code;
    }
};

struct writer {
    std::string text;
    int bits = 0; // used in the last character
    void put(unsigned long long value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (bits == 0) {
                text += '\0';
            }
            const auto bit = static_cast<char>((value >> i & 1) << (5 - bits));
            text.back() = static_cast<char>(text.back() | bit);
            bits = (bits + 1) % 6;
        }
    }
};

struct reader {
    const std::string &text;
    std::size_t at = 0; // bits read
    bool ok = true;
    unsigned long long get(int count) {
        unsigned long long value = 0;
        for (int i = 0; i < count; ++i, ++at) {
            const int digit = at / 6 < text.size() ? digitof(text[at / 6]) : -1;
            ok = ok && digit >= 0;
            value = value << 1 | static_cast<unsigned>(std::max(digit, 0) >> (5 - at % 6) & 1);
        }
        return value;
    }
};

int bitlength(unsigned long long value) {
    return static_cast<int>(std::bit_width(value));
}

// A count: its bit length in 6 bits, then its bits below the top one.
void putcount(writer &w, unsigned long long value) {
    const int length = bitlength(value);
    w.put(static_cast<unsigned>(length), 6);
    if (length > 1) {
        w.put(value, length - 1);
    }
}

unsigned long long getcount(reader &r, int length) {
    return length <= 1 ? static_cast<unsigned long long>(length)
                       : 1ULL << (length - 1) | r.get(length - 1);
}

// A stretch: 1 when it is the one before; else 0, its bit length (0 the
// same, 100 one more, 101 one less, 11 and 6 bits) and its bits below the
// top one.
void putsteps(writer &w, model &m, long long steps) {
    if (steps == m.steps) {
        w.put(1, 1);
        return;
    }
    w.put(0, 1);
    const int length = bitlength(static_cast<unsigned long long>(steps));
    if (length == m.length) {
        w.put(0, 1);
    } else if (length == m.length + 1 || length == m.length - 1) {
        w.put(length > m.length ? 4 : 5, 3);
    } else {
        w.put(3, 2);
        w.put(static_cast<unsigned>(length), 6);
    }
    if (length > 1) {
        w.put(static_cast<unsigned long long>(steps), length - 1);
    }
    m.steps = steps;
    m.length = length;
}

bool getsteps(reader &r, model &m, long long &steps) {
    if (r.get(1) == 1) {
        steps = m.steps;
        return r.ok;
    }
    int length = m.length;
    if (r.get(1) == 1) {
        if (r.get(1) == 1) {
            length = static_cast<int>(r.get(6));
        } else {
            length = r.get(1) == 0 ? m.length + 1 : m.length - 1;
        }
    }
    if (!r.ok || length < 0 || length > bitlength(moststeps)) {
        return false;
    }
    const unsigned long long value = getcount(r, length);
    if (!r.ok || value > static_cast<unsigned long long>(moststeps)) {
        return false;
    }
    steps = static_cast<long long>(value);
    m.steps = steps;
    m.length = length;
    return true;
}

// A code: 0, 10 or 110 for the latest three, else 111 and 8 bits.
void putcode(writer &w, model &m, int code) {
    static constexpr unsigned placecodes[] = {0, 2, 6}; // 0, 10, 110
    const auto at = std::find(m.recent.begin(), m.recent.end(), code);
    const auto place = static_cast<std::size_t>(at - m.recent.begin());
    if (place < 3) {
        w.put(placecodes[place], static_cast<int>(place) + 1);
    } else {
        w.put(7, 3);
        w.put(static_cast<unsigned>(code), 8);
    }
    m.use(code);
}

bool getcode(reader &r, model &m, int &code) {
    int place = 0;
    while (place < 3 && r.get(1) == 1) {
        ++place;
    }
    code = place < 3 ? m.recent[static_cast<std::size_t>(place)] : static_cast<int>(r.get(8));
    m.use(code);
    return r.ok;
}

} // namespace

std::string packkeys(const std::vector<packedkey> &keys, long long trailing) {
    writer w;
    model m;
    putcount(w, keys.size());
    for (const packedkey &k : keys) {
        putsteps(w, m, k.steps);
        putcode(w, m, k.code);
    }
    putsteps(w, m, trailing);
    for (char &c : w.text) {
        c = alphabet[static_cast<unsigned char>(c)];
    }
    return w.text;
}

bool unpackkeys(const std::string &data, std::vector<packedkey> &keys, long long &trailing) {
    reader r{data};
    model m;
    keys.clear();
    const unsigned long long count = getcount(r, static_cast<int>(r.get(6)));
    // Each key takes two bits at least: a longer count is no packing.
    if (!r.ok || count > 6 * data.size()) {
        return false;
    }
    for (unsigned long long i = 0; i < count; ++i) {
        packedkey k{};
        if (!getsteps(r, m, k.steps) || !getcode(r, m, k.code)) {
            return false;
        }
        keys.push_back(k);
    }
    if (!getsteps(r, m, trailing)) {
        return false;
    }
    // What is left of the last character is zeros, and nothing follows it.
    const std::size_t used = (r.at + 5) / 6;
    const std::size_t pad = 6 * used - r.at;
    return used == data.size() && r.get(static_cast<int>(pad)) == 0 && r.ok;
}
