#pragma once
// A minimal PNG encoder for screen pictures: 8-bit RGB, no filtering, the
// image data in stored (uncompressed) deflate blocks. Needs no library.
#include <cstdint>
#include <string>
#include <vector>

std::uint32_t ComputeCrc32(const unsigned char* bytes, std::size_t length, std::uint32_t crc = 0);
std::uint32_t ComputeAdler32(const unsigned char* bytes, std::size_t length);

// `rgb` holds height rows of width pixels, 3 bytes each, top row first.
// Returns the PNG file's bytes; empty when the sizes do not match.
std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgb);
