// Picture decoding against files whose headers promise far more than they hold: they must fail
// without taking memory for the promised size. Every such picture here would fill a gigabyte,
// so the process's peak resident size tells whether a decoder allocated for it.
#include "platform/vurode/ImageFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/BoundedRun.h"
#include "support/JpegEncode.h"
#include "support/PictureFiles.h"

namespace {

// Peak resident memory of this process so far, in bytes.
int64_t PeakBytes() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return int64_t(use.ru_maxrss) * 1024;
}

constexpr int64_t kSmall = int64_t(256) << 20;  // far below any of the declared pictures

// A baseline grey JPEG whose Huffman tables have one 1-bit code each (DC difference 0, end of
// block), so "00" codes one flat mid-grey block. `entropy` follows the scan header as given.
// The arithmetic-coded variant uses the coder's default conditioning instead of tables.
std::vector<uint8_t> GreyJpeg(uint32_t w, uint32_t h, const std::vector<uint8_t>& entropy, bool withEnd,
                              bool arithmetic = false) {
  std::vector<uint8_t> b = testpic::JpegHead(w, h, arithmetic ? 0xC9 : 0xC0, false);
  testpic::JpegScan(b, {1}, 0, 63, 0, 0);
  b.insert(b.end(), entropy.begin(), entropy.end());
  if (withEnd) b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// An 8-bit RGBA PNG of the given size whose image data is `idat` as it stands.
std::vector<uint8_t> Png(uint32_t w, uint32_t h, const std::vector<uint8_t>& idat) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  testpic::Be32(ihdr, w);
  testpic::Be32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  testpic::PngChunk(b, "IHDR", ihdr);
  testpic::PngChunk(b, "IDAT", idat);
  testpic::PngChunk(b, "IEND", {});
  return b;
}

struct Case {
  const char* name;
  std::vector<uint8_t> bytes;
  bool decodes;
};

TEST(ImageFile, ShortFilesFailWithoutAllocatingTheirDeclaredSize) {
  // zlib stream of one stored block holding the two filtered rows of a 1 x 2 RGBA picture.
  const std::vector<uint8_t> tinyIdat = {0x78, 0x01, 0x01, 0x0A, 0x00, 0xF5, 0xFF, 0, 9, 8, 7, 255,
                                         0, 9, 8, 7, 255, 0x08, 0x0F, 0x02, 0x2F};
  const std::vector<Case> cases = {
      {"flat 16 x 8 grey picture", GreyJpeg(16, 8, {0x0F}, true), true},
      {"one scan byte for 12288 x 19713 pixels", GreyJpeg(12288, 19713, {0x0F}, false), false},
      {"same with its end marker", GreyJpeg(12288, 19713, {0x0F}, true), false},
      // Long enough for its size at the tightest coding, but the file stops half-way.
      {"64 x 64 ending after half its blocks", GreyJpeg(64, 64, std::vector<uint8_t>(8, 0), false), false},
      {"arithmetic-coded, two scan bytes for 12288 x 19713 pixels",
       GreyJpeg(12288, 19713, {0x00, 0x00}, false, true), false},
      // The decoder supplies zero data after a marker; this one ends properly yet holds nothing.
      {"arithmetic-coded 32768 x 8192 with two scan bytes and its end marker",
       GreyJpeg(32768, 8192, {0x00, 0x00}, true, true), false},
      {"whole 1 x 2 png", Png(1, 2, tinyIdat), true},
      {"png data of 1 x 2 declared as 16384 x 16384", Png(16384, 16384, tinyIdat), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage img;
    const int64_t before = PeakBytes();
    EXPECT_EQ(DecodeImageBytes(c.bytes.data(), c.bytes.size(), img), c.decodes);
    EXPECT_LT(PeakBytes() - before, kSmall);
    if (c.decodes) {
      ASSERT_FALSE(img.rgba.empty());
      EXPECT_EQ(img.rgba.size(), size_t(img.width) * img.height * 4);
    } else {
      EXPECT_EQ(img.width, 0);
      EXPECT_TRUE(img.rgba.empty());
    }
  }
}

TEST(ImageFile, FlatJpegDecodesToMidGrey) {
  // Checks the hand-made file above decodes to what its codes say, so the failures mean what
  // they claim.
  const std::vector<uint8_t> jpeg = GreyJpeg(16, 8, {0x0F}, true);
  DecodedImage img;
  ASSERT_TRUE(DecodeImageBytes(jpeg.data(), jpeg.size(), img));
  ASSERT_EQ(img.width, 16);
  ASSERT_EQ(img.height, 8);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    ASSERT_EQ(img.rgba[i], 128) << i;
    ASSERT_EQ(img.rgba[i + 1], 128) << i;
    ASSERT_EQ(img.rgba[i + 2], 128) << i;
    ASSERT_EQ(img.rgba[i + 3], 255) << i;
  }
}

// Only regular files are read: a pipe named as a picture is refused at once (nobody writes to it,
// so a plain open would wait for ever), a folder too, and a file on disk still decodes.
TEST(ImageFile, OnlyRegularFilesAreRead) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmora-imagefile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> jpeg = GreyJpeg(16, 8, {0x0F}, true);
  {
    std::ofstream out(dir / "grey.jpg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  }
  ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
  DecodedImage img;
  EXPECT_FALSE(DecodeImageFile((dir / "pipe.jpg").string(), img));
  EXPECT_FALSE(DecodeImageFile(dir.string(), img));
  EXPECT_FALSE(DecodeImageFile((dir / "missing.jpg").string(), img));
  EXPECT_EQ(img.width, 0);
  EXPECT_TRUE(DecodeImageFile((dir / "grey.jpg").string(), img));
  EXPECT_EQ(img.width, 16);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A w x h picture of noise (so that its coded size follows its area) encoded by the library,
// arithmetic-coded, sequential or progressive.
std::vector<uint8_t> NoiseJpeg(int w, int h, bool progressive) {
  testjpeg::Options o;
  o.arithmetic = true;
  o.progressive = progressive;
  uint32_t seed = 12345;
  return testjpeg::Encode(w, h, o, [&](int, uint8_t* row) {
    for (int i = 0; i < w * 3; ++i) row[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  });
}

// Offset of the frame header's height field (SOF9 or SOF10).
size_t FrameSize(const std::vector<uint8_t>& j) {
  for (size_t i = 2; i + 8 < j.size(); ++i)
    if (j[i] == 0xFF && (j[i + 1] == 0xC9 || j[i + 1] == 0xCA)) return i + 5;
  return 0;
}

}  // namespace

// Arithmetic-coded pictures: a whole one decodes; one whose data stops at its end marker half
// way, or that declares far more than its data codes, is refused at a cost bounded by its bytes
// (a child process with a processor-time and memory limit).
TEST(ImageFile, ArithmeticCodedPicturesCostWhatTheirDataHolds) {
  const std::vector<uint8_t> whole = NoiseJpeg(256, 256, false);
  DecodedImage img;
  ASSERT_TRUE(DecodeImageBytes(whole.data(), whole.size(), img));
  EXPECT_EQ(img.width, 256);
  EXPECT_EQ(img.height, 256);

  std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
  half.insert(half.end(), {0xFF, 0xD9});
  // Frame sizes are big-endian: height, then width.
  auto declare = [](std::vector<uint8_t> j, uint16_t w, uint16_t h) {
    const size_t at = FrameSize(j);
    if (at == 0) return std::vector<uint8_t>();
    j[at] = uint8_t(h >> 8);
    j[at + 1] = uint8_t(h);
    j[at + 2] = uint8_t(w >> 8);
    j[at + 3] = uint8_t(w);
    return j;
  };
  const Case cases[] = {
      {"ends at its end marker half way", half, false},
      {"256 x 256 of data declared 256 x 32768", declare(whole, 256, 32768), false},
      {"progressive 256 x 256 of data declared 16384 x 16384", declare(NoiseJpeg(256, 256, true), 16384, 16384),
       false},
  };
  for (const Case& c : cases) {
    const BoundedRun run = RunBounded([&] {
      DecodedImage got;
      return DecodeImageBytes(c.bytes.data(), c.bytes.size(), got) ? 1 : 0;
    });
    EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.Describe();
    EXPECT_LT(run.cpuSeconds, CpuAllowance(2.0)) << c.name << ": " << run.Describe();
    EXPECT_LT(run.extraKb, 256 * 1024) << c.name << ": " << run.Describe();
  }
}
