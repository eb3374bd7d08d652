// File names through the wide text the program holds them in: every byte string comes back as
// the bytes it was, UTF-8 or not.
#include "platform/win/Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

TEST(FileNameBytes, EveryNameComesBackWithItsOwnBytes) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Mostly the bytes where encodings go wrong: lead bytes, continuation bytes, and the edges of
  // overlong, surrogate and out-of-range sequences.
  const unsigned char edges[] = {0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x9F, 0xA0};
  for (int n = 0; n < 20000; ++n) {
    std::string name;
    const int length = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < length; ++i) {
      const unsigned r = rng() % 4;
      name += static_cast<char>(r == 0 ? 'a' + rng() % 26 : r == 1 ? edges[rng() % sizeof edges] : 1 + rng() % 255);
    }
    // Three-byte forms of U+DC80..U+DCFF read as the kept bytes earlier versions wrote that way.
    if (name.find("\xED\xB2") != std::string::npos || name.find("\xED\xB3") != std::string::npos) continue;
    const std::wstring wide = velmora::win::FromUtf8(name.c_str());
    if (velmora::win::ToUtf8(wide) != name) {
      std::string hex;
      for (unsigned char c : name) hex += " " + std::to_string(c);
      FAIL() << "bytes" << hex << " came back otherwise";
    }
  }
}

TEST(FileNameBytes, KeptBytesAndTextAsTheyAreMeant) {
  const struct {
    const char* bytes;
    std::wstring wide;
  } cases[] = {
      {"caf\xC3\xA9", L"caf\u00E9"},                       // UTF-8 stays text
      {"caf\xE9", L"caf\xDCE9"},                            // Latin-1: the byte is kept
      {"\xC0\xAF", L"\xDCC0\xDCAF"},                        // overlong
      {"\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},              // a surrogate's form
      {"\xF4\x90\x80\x80", L"\xDCF4\xDC90\xDC80\xDC80"},    // past U+10FFFF
      {"\xF0\x9F\x99\x82", L"\U0001F642"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmora::win::FromUtf8(c.bytes), c.wide) << c.bytes;
    EXPECT_EQ(velmora::win::ToUtf8(c.wide), c.bytes) << c.bytes;
  }
  // What earlier versions wrote for a kept byte reads as that byte.
  EXPECT_EQ(velmora::win::FromUtf8("caf\xED\xB3\xA9"), L"caf\xDCE9");
  // A stand-in that no name makes is written as the replacement character.
  EXPECT_EQ(velmora::win::ToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}
