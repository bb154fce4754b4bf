// Build-time reader of a PC screen font (PSF1 or PSF2, uncompressed) that
// writes its first 256 glyphs of 8x16 pixels as a C++ initialiser list.
//   psf2inc FONT.psf OUT.inc
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t word32(const std::vector<unsigned char> &b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: psf2inc FONT.psf OUT.inc\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    std::size_t offset = 0, glyphs = 0, height = 0, width = 8, rowbytes = 1;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        offset = 4;
        glyphs = (b[2] & 1) ? 512 : 256;
        height = b[3];
    } else if (b.size() >= 32 && word32(b, 0) == 0x864ab572u) {
        offset = word32(b, 8);
        glyphs = word32(b, 16);
        height = word32(b, 24);
        width = word32(b, 28);
        rowbytes = (width + 7) / 8;
    } else {
        std::fprintf(stderr, "psf2inc: %s is not a PSF font\n", argv[1]);
        return 1;
    }
    if (width != 8 || height != 16 || glyphs < 256 || b.size() < offset + rowbytes * 256 * 16) {
        std::fprintf(stderr, "psf2inc: %s is not an 8x16 font of 256 glyphs\n", argv[1]);
        return 1;
    }
    std::FILE *out = std::fopen(argv[2], "w");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s by psf2inc.\n", argv[1]);
    for (std::size_t g = 0; g < 256; ++g) {
        for (std::size_t row = 0; row < 16; ++row) {
            std::fprintf(out, "0x%02x,", b[offset + g * 16 + row]);
        }
        std::fputc('\n', out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
