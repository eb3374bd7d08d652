// Qt's image readers as the bitmap classes' further decoder: GIF and TIFF become readable,
// and the built-in decoders keep the formats they own.
#include "platform/qtwin/QtImageReader.h"
#include "platform/vurode/Dib.h"
#include "support/TinyGif.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder under the system temp folder, named after the process id, and
// TearDown removes it.
class QtImageReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velmora-qtimg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports failure in `ec` instead of throwing, so a removal that fails
    // cannot throw during teardown.
    fs::remove_all(dir, ec);
  }
  // Qt writes TIFF but not GIF; GIF comes from the tests' own small writer.
  std::string Save(const char* name, const char* format) {
    const std::string path = (dir / name).string();
    // The GIF holds 10 palette indices for 5 x 2 pixels in row order. Index 9 is pixel (4,1), set
    // to entry 1 (yellow); every other pixel uses entry 0 (blue). This is the same picture as the
    // TIFF branch.
    if (std::string(format) == "GIF") {
      std::vector<uint8_t> px(10, 0);
      px[9] = 1;
      EXPECT_TRUE(WriteTinyGif(path, 5, 2, px, {{{0, 0, 255}, {255, 255, 0}, {0, 0, 0}, {0, 0, 0}}}));
      return path;
    }
    QImage img(5, 2, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 255));
    img.setPixelColor(4, 1, QColor(255, 255, 0));
    // EXPECT, not ASSERT, because gtest's fatal assertions only compile in functions returning
    // void.
    EXPECT_TRUE(img.save(QString::fromStdString(path), format));
    return path;
  }
  fs::path dir;
};

TEST_F(QtImageReaderTest, GifAndTiffReadOnlyWithTheDecoderInstalled) {
  for (const char* format : {"GIF", "TIFF"}) {
    SCOPED_TRACE(format);
    const std::string path = Save(format == std::string("GIF") ? "p.gif" : "p.tif", format);
    CDib without;
    // Without the decoder installed, reading fails: the built-in decoders take neither format.
    EXPECT_FALSE(without.ReadFile(CString::FromUtf8(path)));
    // The scope lasts until the end of the loop body, so the next format's `without` read again
    // runs with no decoder installed.
    velmora::qtwin::CQtImageDecoderScope scope;
    CDib dib;
    ASSERT_TRUE(dib.ReadFile(CString::FromUtf8(path)));
    EXPECT_EQ(dib.GetWidth(), 5);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dib.GetPixel(4, 1), RGB(255, 255, 0));
  }
  // The scope put the previous (no) decoder back.
  CDib after;
  // p.gif is still on disk, since the folder is only removed in TearDown, so this failure comes
  // from the decoder being gone.
  EXPECT_FALSE(after.ReadFile(CString::FromUtf8((dir / "p.gif").string())));
}

TEST_F(QtImageReaderTest, GarbageIsRefused) {
  const std::string junk = "GIF89a but then nothing sensible";
  ImageFileError why = ImageFileError::none;
  bool asked = false;
  const PixelTarget target = [&](int, int) {
    asked = true;
    return PixelRows{};
  };
  // The bytes start with a GIF signature, so the format is recognised but cannot be decoded, and
  // the result is `damaged`.
  EXPECT_FALSE(velmora::qtwin::QtDecodeImageBytes(reinterpret_cast<const uint8_t*>(junk.data()),
                                                  junk.size(), "junk.gif", target, &why));
  EXPECT_EQ(why, ImageFileError::damaged);
  EXPECT_FALSE(velmora::qtwin::QtDecodeImageBytes(nullptr, 0, "none.tif", target, &why));
  EXPECT_EQ(why, ImageFileError::unknownFormat);
  // Neither failing call asked the target for pixel rows.
  EXPECT_FALSE(asked);
}

}  // namespace
