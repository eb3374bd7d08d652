// Picture files of every format the import reaches, hostile and real, read as the import reads
// them (into a bitmap, through the built-in decoders and Qt's readers) in a child process held
// to a processor-time and memory limit. A file of up to 64 KB is read or refused within 0.5 s
// and 256 MB whatever it declares; a photo and a page scanned at 1200 dpi are read whole.
#include "platform/qtwin/QtImageReader.h"
#include "platform/vurode/Dib.h"
#include "support/BoundedRun.h"
#include "support/JpegEncode.h"
#include "support/PictureFiles.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace picture_budget_test {

namespace fs = std::filesystem;
using namespace testpic;

constexpr size_t kSmallFile = 64 << 10;
constexpr double kSmallFileSeconds = 0.5;
constexpr long kSmallFileKb = 256 << 10;

// Sides a family of pictures is tried at: a bomb far beyond any budget, then down by a fourth
// root of two at a time through the sizes a small file may stand for.
constexpr uint32_t kSides[] = {16384, 4871, 4096, 3444, 2896, 2435, 2048, 1722,
                               1448,  1218, 1024, 861,  724,  609,  512};

// Whether samples of that many bytes may fit a small file at deflate's best (about 1,030 to 1).
bool MayDeflateSmall(uint64_t rawBytes) { return rawBytes / 1000 <= kSmallFile; }

class PictureBudgetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt's format plug-ins load once here, not in every child.
    QImageReader::supportedImageFormats();
  }
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("velmora-picture-budget-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  struct Reading {
    BoundedRun run;
    bool read = false;
    ImageFileError why = ImageFileError::none;
  };
  // Reads the bytes as a file of that name into a bitmap, as the import does, in a bounded child.
  // `check` (optional) looks at the bitmap read and says whether it is right.
  Reading Read(const Bytes& bytes, const std::string& name, int cpuSeconds = 2,
               unsigned long long memory = 512ull << 20,
               const std::function<bool(const CDib&)>& check = {}) {
    const std::string path = (m_dir / name).string();
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Reading r;
    r.run = RunBounded(
        [&] {
          velmora::qtwin::CQtImageDecoderScope scope;
          CDib dib;
          ImageFileError why = ImageFileError::none;
          if (!dib.ReadFile(CString::FromUtf8(path), &why)) return 10 + int(why);
          return check && !check(dib) ? 2 : 1;
        },
        cpuSeconds, memory);
    r.read = r.run.exitCode == 1;
    if (r.run.exitCode >= 10) r.why = ImageFileError(r.run.exitCode - 10);
    return r;
  }

  // The family at each side down the ladder, files of up to 64 KB only (make gives nothing for a
  // side whose file cannot be that small), until one is read: every one read or refused within
  // the small file's bound, those refused as too large, and one read.
  void Ladder(const std::string& family, const std::string& name,
              const std::function<Bytes(uint32_t side)>& make) {
    SCOPED_TRACE(family);
    for (uint32_t side : kSides) {
      const Bytes bytes = make(side);
      if (bytes.empty() || bytes.size() > kSmallFile) continue;
      const Reading r = ReadWithinTime(bytes, name);
      const std::string what = family + " at " + std::to_string(side) + " (" +
                               std::to_string(bytes.size()) + " bytes): " + r.run.Describe();
      EXPECT_TRUE(r.run.Finished()) << what;
      EXPECT_LT(r.run.cpuSeconds, CpuAllowance(kSmallFileSeconds)) << what;
      EXPECT_LT(r.run.extraKb, kSmallFileKb) << what;
      if (r.read) return;
      EXPECT_EQ(r.why, ImageFileError::tooLarge) << what;
    }
    ADD_FAILURE() << family << ": no size read";
  }

  // Read as Read does; a reading over the small file's processor time is taken again, up to
  // twice, and the quickest kept. Processor time on a machine busy with other tests runs up to
  // several times what the same work takes alone (caches and cores shared), while a decoder
  // that does too much work is over the bound every time.
  Reading ReadWithinTime(const Bytes& bytes, const std::string& name) {
    Reading r = Read(bytes, name);
    for (int again = 0; again < 2 && !(r.run.cpuSeconds < CpuAllowance(kSmallFileSeconds));
         ++again) {
      Reading next = Read(bytes, name);
      if (next.run.cpuSeconds < r.run.cpuSeconds) r = next;
    }
    return r;
  }

  // One hostile file: refused for that reason within the small file's bound.
  void Refused(const std::string& what, const std::string& name, const Bytes& bytes,
               ImageFileError why) {
    ASSERT_LE(bytes.size(), kSmallFile) << what;
    const Reading r = ReadWithinTime(bytes, name);
    EXPECT_EQ(r.run.exitCode, 10 + int(why)) << what << ": " << r.run.Describe();
    EXPECT_LT(r.run.cpuSeconds, CpuAllowance(kSmallFileSeconds))
        << what << ": " << r.run.Describe();
    EXPECT_LT(r.run.extraKb, kSmallFileKb) << what << ": " << r.run.Describe();
  }

  fs::path m_dir;
};

TEST_F(PictureBudgetTest, PngOfEveryDepthAndColourTypeStaysWithinItsBytes) {
  struct Kind {
    int colour;
    std::vector<int> depths;
  };
  const Kind kinds[] = {
      {0, {1, 2, 4, 8, 16}}, {3, {1, 2, 4, 8}}, {2, {8, 16}}, {4, {8, 16}}, {6, {8, 16}}};
  for (const Kind& k : kinds)
    for (int depth : k.depths)
      for (bool interlaced : {false, true}) {
        if (interlaced && depth != 1 && depth != 8) continue;
        const std::string family = "PNG colour type " + std::to_string(k.colour) + ", " +
                                   std::to_string(depth) + " bits" +
                                   (interlaced ? ", interlaced" : "");
        Ladder(family, "p.png", [&](uint32_t side) {
          PngSpec s;
          s.width = s.height = side;
          s.depth = depth;
          s.colour = k.colour;
          s.interlaced = interlaced;
          const int channels = PngChannels(k.colour);
          if (!MayDeflateSmall(uint64_t(side) * (1 + (uint64_t(side) * depth * channels + 7) / 8)))
            return Bytes();
          return Png(s);
        });
      }
  // A 1-bit picture padded to 64 KB: the most a small file's bytes stand for by the edge rule.
  Ladder("PNG 1 bit padded to 64 KB", "p.png", [](uint32_t side) {
    PngSpec s;
    s.width = s.height = side;
    s.depth = 1;
    return PadPng(Png(s), kSmallFile);
  });
}

TEST_F(PictureBudgetTest, JpegAndBmpStayWithinTheirBytes) {
  Ladder("JPEG baseline", "j.jpg", [](uint32_t side) {
    return uint64_t(side) * side / 64 / 4 > kSmallFile ? Bytes()
                                                       : JpegFlat(side, side);  // 2 bits a block
  });
  Ladder("JPEG arithmetic-coded, 4:2:0, no data", "j.jpg", [](uint32_t side) {
    return JpegArithmeticZeros(side, side, size_t(side) * side / 256 / 128 + 64);
  });
  {
    Bytes j = JpegHead(16384, 16384, 0xC0, false);
    JpegScan(j, {1}, 0, 63, 0, 0);
    j.resize(kSmallFile, 0);
    Refused("JPEG baseline of 16384 x 16384 cut short at 64 KB", "j.jpg", j,
            ImageFileError::tooLarge);
  }
  // 32768 x 8192 arithmetic-coded in 8,298 bytes of no data.
  Refused("JPEG arithmetic-coded 32768 x 8192", "j.jpg", JpegArithmeticZeros(32768, 8192, 8192),
          ImageFileError::tooLarge);
  // Scans of end-of-block runs look at every coefficient again for a few bytes each.
  for (uint32_t side : {4096u, 2048u, 1024u})
    Refused("progressive JPEG of 500 scans, " + std::to_string(side), "j.jpg",
            JpegProgressiveRuns(side, side, 499), ImageFileError::tooLarge);
  Ladder("BMP 1 bit", "b.bmp", [](uint32_t side) {
    const uint32_t stride = (side + 31) / 32 * 4;
    if (uint64_t(stride) * side > kSmallFile) return Bytes();
    Bytes b = {'B', 'M'};
    Le32(b, 62 + stride * side);
    Le32(b, 0);
    Le32(b, 62);
    Le32(b, 40);
    Le32(b, side);
    Le32(b, side);
    Le16(b, 1);
    Le16(b, 1);
    Le32(b, 0);
    b.resize(54);
    b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    b.resize(b.size() + size_t(stride) * side, 0);
    return b;
  });
}

TEST_F(PictureBudgetTest, TiffOfEveryCodingStaysWithinItsBytes) {
  struct Kind {
    const char* name;
    TiffSpec spec;
  };
  auto spec = [](int bits, int samples, int photometric, TiffCoding coding, bool floating = false) {
    TiffSpec s;
    s.bitsPerSample = bits;
    s.samples = samples;
    s.photometric = photometric;
    s.coding = coding;
    s.floating = floating;
    return s;
  };
  const Kind kinds[] = {
      {"1 bit, group 4", spec(1, 1, 0, TiffCoding::group4)},
      {"1 bit, deflate", spec(1, 1, 0, TiffCoding::deflate)},
      {"1 bit, PackBits", spec(1, 1, 0, TiffCoding::packBits)},
      {"1 bit, plain", spec(1, 1, 0, TiffCoding::none)},
      {"4-bit palette, deflate", spec(4, 1, 3, TiffCoding::deflate)},
      {"8-bit grey, deflate", spec(8, 1, 1, TiffCoding::deflate)},
      {"8-bit RGB, deflate", spec(8, 3, 2, TiffCoding::deflate)},
      {"16-bit RGBA, deflate", spec(16, 4, 2, TiffCoding::deflate)},
      {"32-bit float RGB, deflate", spec(32, 3, 2, TiffCoding::deflate, true)},
  };
  for (const Kind& k : kinds)
    Ladder(std::string("TIFF ") + k.name, "t.tif", [&](uint32_t side) {
      TiffSpec s = k.spec;
      s.width = s.height = side;
      const uint64_t row = (uint64_t(side) * s.bitsPerSample * s.samples + 7) / 8;
      if ((s.coding == TiffCoding::deflate && !MayDeflateSmall(row * side)) ||
          (s.coding == TiffCoding::none && row * side > kSmallFile) ||
          (s.coding == TiffCoding::packBits && (row + 127) / 128 * 2 * side > kSmallFile))
        return Bytes();
      return Tiff(s);
    });
  Ladder("TIFF 1 bit, group 4, padded to 64 KB", "t.tif", [](uint32_t side) {
    TiffSpec s;
    s.width = s.height = side;
    s.coding = TiffCoding::group4;
    Bytes b = Tiff(s);
    b.resize(std::max(b.size(), kSmallFile), 0);
    return b;
  });
}

TEST_F(PictureBudgetTest, OtherRasterFormatsStayWithinTheirBytes) {
  // A flat picture's codes grow to some 4,000 pixels each, 1,300 pixels a byte on the whole.
  for (int bits : {1, 8})
    Ladder("GIF " + std::to_string(bits) + " bits", "g.gif", [bits](uint32_t side) {
      return uint64_t(side) * side / 1300 > kSmallFile ? Bytes()
                                                       : Gif(uint16_t(side), uint16_t(side), bits);
    });
  Ladder("GIF of a 1 x 1 frame on a large screen", "g.gif",
         [](uint32_t side) { return Gif(1, 1, 1, {}, uint16_t(side), uint16_t(side)); });
  Ladder("lossless WebP", "w.webp",
         [](uint32_t side) { return WebpFlat(std::min(side, 16383u), std::min(side, 16383u)); });
  Ladder("icon holding a 1-bit PNG", "i.ico", [](uint32_t side) {
    PngSpec s;
    s.width = s.height = side;
    s.depth = 1;
    return IconOfPng(Png(s));
  });
  Ladder("cursor holding a 1-bit PNG", "c.cur", [](uint32_t side) {
    PngSpec s;
    s.width = s.height = side;
    s.depth = 1;
    return IconOfPng(Png(s), true);
  });
  {
    PngSpec s;
    s.width = s.height = 16384;
    s.depth = 1;
    const Bytes png = Png(s);
    Bytes icns;
    Put(icns, "icns");
    Be32(icns, uint32_t(16 + png.size()));
    Put(icns, "ic10");
    Be32(icns, uint32_t(8 + png.size()));
    Put(icns, png);
    Refused("Apple icon holding a 16384 x 16384 PNG", "i.icns", icns, ImageFileError::tooLarge);
  }
  // Headers declaring 16384 x 16384; the formats without a signature are known by their names.
  const std::pair<const char*, std::string> headers[] = {
      {"h.pbm", "P4\n16384 16384\n"},
      {"h.pgm", "P5\n16384 16384\n255\n"},
      {"h.ppm", "P6\n16384 16384\n255\n"},
      {"h.xpm", "/* XPM */\nstatic char *a[] = {\n\"16384 16384 1 1\",\n\"a c #000000\",\n"},
      {"h.xbm", "#define a_width 16384\n#define a_height 16384\nstatic char a_bits[] = {\n0x00,\n"},
      {"h.wbmp", std::string("\0\0\x81\x80\0\x81\x80\0", 8)},
      {"h.tga",
       std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\0\x40\0\x40\x18\x20", 18) + std::string(1024, '\0')},
  };
  for (const auto& [name, text] : headers) {
    const Bytes bytes(text.begin(), text.end());
    const Reading r = Read(bytes, name);
    EXPECT_FALSE(r.read) << name;
    EXPECT_LT(r.run.cpuSeconds, CpuAllowance(kSmallFileSeconds))
        << name << ": " << r.run.Describe();
    EXPECT_LT(r.run.extraKb, kSmallFileKb) << name << ": " << r.run.Describe();
  }
}

// Drawings in a vector format are refused as not pictures, whatever the file is called; an
// animation format is not read at all.
TEST_F(PictureBudgetTest, VectorDrawingsAreNotPictures) {
  for (const char* name : {"drawing.gif", "drawing.png", "drawing", "drawing.svg"})
    Refused(std::string("SVG of 16384 x 16384 named ") + name, name, Svg(16384, 16384),
            ImageFileError::notRaster);
  const Bytes svg = Svg(64, 64);
  const std::string withProlog = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a comment -->\n" +
                                 std::string(svg.begin(), svg.end());
  Refused("SVG after a prolog", "drawing.tif", Bytes(withProlog.begin(), withProlog.end()),
          ImageFileError::notRaster);
  Bytes mng = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes mhdr;
  for (uint32_t v : {16384u, 16384u, 1u, 0u, 0u, 0u, 0u}) Be32(mhdr, v);
  PngChunk(mng, "MHDR", mhdr);
  PngChunk(mng, "MEND", {});
  Refused("MNG animation", "a.mng", mng, ImageFileError::unknownFormat);
}

// Real pictures load whole: a 4000 x 3000 photo, and an A4 page of text scanned at 1200 dpi in
// one bit a pixel, as group 4 TIFF and as PNG (a few hundred KB each).
TEST_F(PictureBudgetTest, RealPicturesLoadWhole) {
  // The photo: smooth light and shade with grain, as a camera gives it.
  std::vector<double> across(4000), down(3000);
  for (int x = 0; x < 4000; ++x)
    across[size_t(x)] = 60 * std::sin(x * 0.004) + 30 * std::sin(x * 0.05);
  for (int y = 0; y < 3000; ++y) down[size_t(y)] = 40 * std::cos(y * 0.003);
  auto shade = [&](int x, int y) {
    return std::clamp(128 + across[size_t(x)] + down[size_t(y)], 0.0, 255.0);
  };
  uint32_t grain = 1;
  testjpeg::Options o;
  o.quality = 90;
  const Bytes photo = testjpeg::Encode(4000, 3000, o, [&](int y, uint8_t* row) {
    for (int x = 0; x < 4000; ++x) {
      grain = grain * 1103515245u + 12345u;
      const double v = shade(x, y) + double(int(grain >> 28) - 8);
      row[3 * x] = uint8_t(std::clamp(v, 0.0, 255.0));
      row[3 * x + 1] = uint8_t(std::clamp(v * 0.8 + 20, 0.0, 255.0));
      row[3 * x + 2] = uint8_t(std::clamp(255 - v, 0.0, 255.0));
    }
  });
  const Reading photoRead = Read(photo, "photo.jpg", 4, 1ull << 30, [&](const CDib& dib) {
    if (dib.GetWidth() != 4000 || dib.GetHeight() != 3000) return false;
    for (int y = 5; y < 3000; y += 997)
      for (int x = 7; x < 4000; x += 1231)
        if (std::abs(int(GetRValue(dib.GetPixel(x, y))) - int(shade(x, y))) > 24) return false;
    return true;
  });
  EXPECT_EQ(photoRead.run.exitCode, 1)
      << "photo of " << photo.size() << " bytes: " << photoRead.run.Describe();

  const ScannedPage page(9921, 14031, 1200);
  TiffSpec tiff;
  tiff.width = page.Width();
  tiff.height = page.Height();
  tiff.coding = TiffCoding::group4;
  PngSpec png;
  png.width = page.Width();
  png.height = page.Height();
  png.depth = 1;
  // Black where the page has ink, white elsewhere, at rows and columns spread over the page.
  auto samePage = [&](const CDib& dib) {
    if (dib.GetWidth() != int(page.Width()) || dib.GetHeight() != int(page.Height())) return false;
    std::vector<uint8_t> row((page.Width() + 7) / 8);
    for (uint32_t y = 1300; y < page.Height(); y += 1777) {
      std::fill(row.begin(), row.end(), 0);
      page(y, row.data());
      for (uint32_t x = 0; x < page.Width(); x += 3) {
        const bool ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (dib.GetPixel(int(x), int(y)) != (ink ? RGB(0, 0, 0) : RGB(255, 255, 255))) return false;
      }
    }
    return true;
  };
  // In the TIFF a set bit is black (white is zero); in a grey PNG it is white.
  const Bytes g4 = Tiff(tiff, std::cref(page));
  const Bytes flate = Png(
      png,
      [&](uint32_t y, uint8_t* row) {
        page(y, row);
        for (size_t i = 0; i < (page.Width() + 7) / 8; ++i) row[i] = uint8_t(~row[i]);
      },
      6);
  for (const auto& [name, bytes] :
       {std::pair<const char*, const Bytes*>{"page.tif", &g4}, {"page.png", &flate}}) {
    const Reading r = Read(*bytes, name, 8, 1536ull << 20, samePage);
    EXPECT_EQ(r.run.exitCode, 1) << name << " of " << bytes->size()
                                 << " bytes: " << r.run.Describe();
  }
}

}  // namespace picture_budget_test
