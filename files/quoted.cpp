// Bytes quoted as one word of plain ASCII.
#include "files/quoted.h"

std::string quotedbytes(std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string word;
    word.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\\') {
            word += "\\\\";
        } else if (c > 0x20 && c < 0x7f) {
            word += byte;
        } else {
            word += "\\x";
            word += hex[c >> 4];
            word += hex[c & 15];
        }
    }
    return word;
}
