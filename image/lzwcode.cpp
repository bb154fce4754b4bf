// GIF's LZW coding as giflib's encoder does it (EGifCompressLine and
// EGifCompressOutput): a clear code first; the longest string in the table
// taken at every step; a new string for each code written while there is
// room below 4095, and a clear code where there is none; the code width
// raised after writing a code once the next free code needs the wider one;
// the last string, the end code and the bits left at the end.
#include "image/lzwcode.h"

#include <algorithm>
#include <cstring>

namespace {

// Bits gathered low first into bytes, the bytes into sub-blocks.
struct bitwriter {
    std::vector<std::uint8_t> &out;
    std::size_t blockstart; // where the open sub-block's length byte is
    std::uint32_t bits = 0;
    int held = 0;

    explicit bitwriter(std::vector<std::uint8_t> &to) : out(to), blockstart(to.size()) {
        out.push_back(0);
    }
    void byte(std::uint8_t b) {
        if (out[blockstart] == 255) {
            blockstart = out.size();
            out.push_back(0);
        }
        out.push_back(b);
        ++out[blockstart];
    }
    void put(unsigned code, int width) {
        bits |= code << held;
        held += width;
        while (held >= 8) {
            byte(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            held -= 8;
        }
    }
    void finish() {
        while (held > 0) {
            byte(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            held -= 8;
        }
        if (out[blockstart] == 0) {
            out.pop_back(); // no open block: only the end block follows
        }
        out.push_back(0);
    }
};

// How many of the count pixels from p are pixel, eight at a time.
std::size_t runlength(const std::uint8_t *p, std::size_t count, unsigned pixel) {
    std::size_t n = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const std::uint64_t pattern = 0x0101010101010101u * pixel;
    for (; n + 8 <= count; n += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + n, sizeof word);
        if (const std::uint64_t differ = word ^ pattern; differ != 0) {
            return n + static_cast<std::size_t>(__builtin_ctzll(differ) / 8);
        }
    }
#endif
    while (n < count && p[n] == pixel) {
        ++n;
    }
    return n;
}

void clear(lzwcoder &coder) {
    for (const std::uint32_t entry : coder.used) {
        coder.next[entry] = 0;
    }
    coder.used.clear();
    for (unsigned p = 0; p < lzwcoder::symbols; ++p) {
        coder.runs[p].assign({0, static_cast<std::uint16_t>(p)});
    }
}

} // namespace

void lzwencode(lzwcoder &coder, const std::uint8_t *pixels, std::size_t count,
               std::vector<std::uint8_t> &out) {
    constexpr unsigned clearcode = lzwcoder::symbols, endcode = clearcode + 1;
    constexpr unsigned lastcode = lzwcoder::codes - 1;
    constexpr int firstwidth = lzwcoder::pixelbits + 1;
    constexpr unsigned mask = lzwcoder::symbols - 1;
    clear(coder);
    bitwriter w(out);
    unsigned running = endcode + 1; // the next free code
    int width = firstwidth;
    unsigned limit = 1u << width;
    const auto output = [&](unsigned code) {
        w.put(code, width);
        if (running >= limit && code <= lastcode) {
            limit = 1u << ++width;
        }
    };
    output(clearcode);
    // The string so far, and while it is one pixel repeated, which (run)
    // and how often (length; 0 for a string of mixed pixels).
    unsigned current = pixels[0] & mask, run = current;
    std::size_t length = 1;
    for (std::size_t i = 1; i < count;) {
        unsigned pixel = pixels[i] & mask;
        if (length > 0 && pixel == run) {
            std::vector<std::uint16_t> &codes = coder.runs[run];
            const std::size_t longest = codes.size() - 1;
            // One past what the table holds is enough to know.
            const std::size_t more =
                runlength(pixels + i, std::min(count - i, longest - length + 1), run);
            if (length + more <= longest) {
                length += more;
                current = codes[length];
                i += more;
                continue;
            }
            // As far as the table goes; the next pixel of the run is new.
            i += longest - length;
            length = longest;
            current = codes[length];
        } else {
            const unsigned code = coder.next[current * lzwcoder::symbols + pixel];
            if (code != 0) {
                current = code;
                length = 0; // a string of mixed pixels stays one
                ++i;
                continue;
            }
        }
        const std::uint32_t key = current * lzwcoder::symbols + pixel;
        output(current);
        if (running >= lastcode) {
            output(clearcode);
            running = endcode + 1;
            width = firstwidth;
            limit = 1u << width;
            clear(coder);
        } else {
            coder.next[key] = static_cast<std::uint16_t>(running);
            coder.used.push_back(key);
            if (length > 0 && pixel == run) {
                coder.runs[run].push_back(static_cast<std::uint16_t>(running));
            }
            ++running;
        }
        current = run = pixel;
        length = 1;
        ++i;
    }
    output(current);
    output(endcode);
    w.finish();
}
