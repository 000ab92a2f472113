// The PNG encoder of the screen pictures: its checksums against published
// values, and its files read back chunk by chunk and block by block.
#include "tests/support/PngWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

const unsigned char* Bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

TEST(PngWriterTest, ChecksumsMatchPublishedValues) {
  EXPECT_EQ(0xCBF43926u, ComputeCrc32(Bytes("123456789"), 9));
  EXPECT_EQ(0xAE426082u, ComputeCrc32(Bytes("IEND"), 4));
  EXPECT_EQ(0u, ComputeCrc32(Bytes(""), 0));
  EXPECT_EQ(0x11E60398u, ComputeAdler32(Bytes("Wikipedia"), 9));
  EXPECT_EQ(1u, ComputeAdler32(Bytes(""), 0));
}

std::uint32_t BigEndian(const std::string& bytes, size_t at) {
  std::uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The chunks of a PNG file by type, each checked against its CRC.
std::map<std::string, std::string> ReadChunks(const std::string& png, std::vector<std::string>* order) {
  std::map<std::string, std::string> chunks;
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
  for (size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BigEndian(png, at);
    const std::string typed = png.substr(at + 4, 4 + length);
    EXPECT_EQ(ComputeCrc32(Bytes(typed.data()), typed.size()), BigEndian(png, at + 8 + length)) << typed.substr(0, 4);
    chunks[typed.substr(0, 4)] = typed.substr(4);
    order->push_back(typed.substr(0, 4));
    at += 12 + length;
  }
  return chunks;
}

// Undoes the stored blocks of a zlib stream, checking their headers.
std::string Unstore(const std::string& zlib) {
  EXPECT_EQ(0, ((static_cast<unsigned char>(zlib[0]) << 8) | static_cast<unsigned char>(zlib[1])) % 31);
  std::string raw;
  size_t at = 2;
  for (bool last = false; !last && at + 5 <= zlib.size();) {
    last = (zlib[at] & 1) != 0;
    EXPECT_EQ(0, zlib[at] & 6) << "not a stored block";
    const unsigned length = static_cast<unsigned char>(zlib[at + 1]) | (static_cast<unsigned char>(zlib[at + 2]) << 8);
    const unsigned inverse = static_cast<unsigned char>(zlib[at + 3]) | (static_cast<unsigned char>(zlib[at + 4]) << 8);
    EXPECT_EQ(0xFFFFu, length ^ inverse);
    raw += zlib.substr(at + 5, length);
    at += 5 + length;
    EXPECT_TRUE(last || length == 65535) << "a block in the middle is not full";
  }
  EXPECT_EQ(ComputeAdler32(Bytes(raw.data()), raw.size()), BigEndian(zlib, at));
  EXPECT_EQ(zlib.size(), at + 4);
  return raw;
}

TEST(PngWriterTest, FileReadsBackAsTheImage) {
  // A small image and one whose rows need several stored blocks.
  for (const int width : {2, 300}) {
    const int height = width == 2 ? 1 : 100;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 7);
    const std::string png = EncodePng(width, height, rgb);
    ASSERT_FALSE(png.empty());

    std::vector<std::string> order;
    const auto chunks = ReadChunks(png, &order);
    EXPECT_EQ((std::vector<std::string>{"IHDR", "IDAT", "IEND"}), order);
    const std::string header = chunks.at("IHDR");
    ASSERT_EQ(13u, header.size());
    EXPECT_EQ(static_cast<std::uint32_t>(width), BigEndian(header, 0));
    EXPECT_EQ(static_cast<std::uint32_t>(height), BigEndian(header, 4));
    EXPECT_EQ(std::string("\x08\x02\x00\x00\x00", 5), header.substr(8));
    EXPECT_TRUE(chunks.at("IEND").empty());

    std::string expected;
    for (int row = 0; row < height; ++row) {
      expected += '\0';
      expected.append(reinterpret_cast<const char*>(rgb.data()) + row * width * 3, width * 3);
    }
    EXPECT_EQ(expected, Unstore(chunks.at("IDAT"))) << width << " x " << height;
  }
}

TEST(PngWriterTest, RefusesSizesThatDoNotMatchThePixels) {
  EXPECT_TRUE(EncodePng(2, 2, std::vector<unsigned char>(11)).empty());
  EXPECT_TRUE(EncodePng(0, 1, {}).empty());
  EXPECT_TRUE(EncodePng(1, -1, {}).empty());
}

}  // namespace
