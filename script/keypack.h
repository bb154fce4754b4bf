// The packed form of a key script of steps and keys, for links: a key
// script token `pack:DATA` with DATA in the URL-safe base-64 alphabet, a
// few characters a key where the plain tokens take twenty.
#pragma once

#include <string>
#include <vector>

// One key after a stretch of key tests that found none.
struct packedkey {
    long long steps; // 0 to 2^62
    int code;        // 0 to 255
};

// DATA for keys followed by a last stretch of trailing steps (0 to 2^62).
std::string packkeys(const std::vector<packedkey> &keys, long long trailing);

// Reads DATA back; false when it is not exactly what packkeys writes for
// some keys (a bad character, a value out of range, bits left over).
bool unpackkeys(const std::string &data, std::vector<packedkey> &keys, long long &trailing);
