#include "platform/qtwin/QtImageReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QRgb>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace velmora::qtwin {
namespace {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "ARGB32 rows are taken as blue, green, red, alpha bytes");

// Formats read here, by the names Qt's readers give them. Ours (BMP, PNG, JPEG) never come here;
// animations (MNG) and whatever else an installed plug-in may offer are not read.
const char* const kRasterFormats[] = {"gif", "tiff", "tif", "webp", "ico", "cur", "icns",
                                      "pbm", "pgm",  "ppm", "xbm",  "xpm", "tga", "wbmp"};
// Drawings, whatever picture their readers would render of them.
const char* const kVectorFormats[] = {"svg", "svgz", "pdf", "eps", "ps", "wmf", "emf"};

template <size_t N>
bool Listed(const QByteArray& format, const char* const (&list)[N]) {
  return !format.isEmpty() &&
         std::any_of(list, list + N, [&](const char* f) { return format == f; });
}

// SVG told by its text: after a byte-order mark and blanks an element opens, and an <svg element
// comes within the first 4 KB (after the XML declaration, comments or a document type).
bool LooksLikeSvg(const uint8_t* d, size_t n) {
  size_t i = n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF ? 3 : 0;
  while (i < n && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n')) ++i;
  if (i >= n || d[i] != '<') return false;
  const std::string head(reinterpret_cast<const char*>(d) + i, std::min<size_t>(n - i, 4096));
  return head.find("<svg") != std::string::npos;
}

uint32_t Be32(const uint8_t* p) { return qFromBigEndian<quint32>(p); }
uint32_t Le32(const uint8_t* p) { return qFromLittleEndian<quint32>(p); }
uint32_t Le16(const uint8_t* p) { return qFromLittleEndian<quint16>(p); }

// How large a picture a reader will make of the file, read from its headers.
struct Extent {
  int64_t width = 0, height = 0;
  bool bilevel = false;
  bool known = false;
  void Grow(int64_t w, int64_t h) {
    width = std::max(width, w);
    height = std::max(height, h);
    known = true;
  }
};

bool PngExtent(const uint8_t* d, size_t n, Extent& e) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 26 || std::memcmp(d, kSignature, 8) != 0) return false;
  e.Grow(Be32(d + 16), Be32(d + 20));
  e.bilevel = d[24] == 1 && (d[25] == 0 || d[25] == 3);
  return true;
}

// A GIF becomes its logical screen, grown to hold its first frame.
Extent GifExtent(const uint8_t* d, size_t n) {
  Extent e;
  if (n < 13) return e;
  const int64_t screenW = Le16(d + 6), screenH = Le16(d + 8);
  int bits = (d[10] & 0x80) ? (d[10] & 7) + 1 : 8;
  size_t at = 13 + ((d[10] & 0x80) ? size_t(3) << ((d[10] & 7) + 1) : 0);
  while (at < n) {
    if (d[at] == 0x2C) {  // the first frame's descriptor
      if (at + 10 > n) return e;
      e.Grow(std::max<int64_t>(screenW, Le16(d + at + 1) + int64_t(Le16(d + at + 5))),
             std::max<int64_t>(screenH, Le16(d + at + 3) + int64_t(Le16(d + at + 7))));
      if (d[at + 9] & 0x80) bits = (d[at + 9] & 7) + 1;
      e.bilevel = bits == 1;
      return e;
    }
    if (d[at] != 0x21) return e;                   // only extensions come before it
    at += 2;                                       // introducer and label
    while (at < n && d[at] != 0) at += 1 + d[at];  // their blocks
    ++at;
  }
  return e;
}

// An icon file: the largest of what its entries and the pictures in them declare.
Extent IconExtent(const uint8_t* d, size_t n) {
  Extent e;
  if (n < 6) return e;
  const uint32_t count = Le16(d + 4);
  for (uint32_t i = 0; i < count && 6 + 16 * size_t(i + 1) <= n; ++i) {
    const uint8_t* entry = d + 6 + 16 * size_t(i);
    e.Grow(entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256);
    const uint32_t offset = Le32(entry + 12);
    if (offset >= n) continue;
    Extent inner;
    if (!PngExtent(d + offset, n - offset, inner) && n - offset >= 12)  // else a bitmap's header
      inner.Grow(std::llabs(int64_t(int32_t(Le32(d + offset + 4)))),
                 std::llabs(int64_t(int32_t(Le32(d + offset + 8)))));
    if (inner.known) e.Grow(inner.width, inner.height);
  }
  return e;
}

// An Apple icon file: its PNG elements declare their size; the older kinds are at most 1,024
// pixels a side.
Extent IcnsExtent(const uint8_t* d, size_t n) {
  Extent e;
  if (n < 8 || std::memcmp(d, "icns", 4) != 0) return e;
  for (size_t at = 8; at + 8 <= n;) {
    const size_t len = Be32(d + at + 4);
    if (len < 8) break;
    Extent inner;
    if (!PngExtent(d + at + 8, std::min(len, n - at) - 8, inner)) inner.Grow(1024, 1024);
    e.Grow(inner.width, inner.height);
    at += len;
  }
  return e;
}

// Our rows from the reader's picture: the common formats a row at a time, the others a band of
// rows at a time through Qt's conversion, so that never holds a second whole picture.
bool CopyRows(const QImage& image, const PixelRows& rows) {
  const int w = image.width(), h = image.height();
  auto pack = [&](QRgb c) {
    uint32_t v = 0;
    uint8_t* d = reinterpret_cast<uint8_t*>(&v);
    d[0] = uint8_t(rows.blueFirst ? qBlue(c) : qRed(c));
    d[1] = uint8_t(qGreen(c));
    d[2] = uint8_t(rows.blueFirst ? qRed(c) : qBlue(c));
    d[3] = uint8_t(qAlpha(c));
    return v;
  };
  const QImage::Format f = image.format();
  if (f == QImage::Format_Mono || f == QImage::Format_MonoLSB || f == QImage::Format_Indexed8 ||
      f == QImage::Format_Grayscale8) {
    uint32_t table[256];
    const QList<QRgb> colours = image.colorTable();
    for (int i = 0; i < 256; ++i)
      table[i] = pack(f == QImage::Format_Grayscale8 ? qRgb(i, i, i)
                      : i < colours.size()           ? colours[i]
                                                     : qRgb(0, 0, 0));
    for (int y = 0; y < h; ++y) {
      const uchar* src = image.constScanLine(y);
      uint32_t* dst = reinterpret_cast<uint32_t*>(rows.Row(y));
      if (f == QImage::Format_Mono)
        for (int x = 0; x < w; ++x) dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
      else if (f == QImage::Format_MonoLSB)
        for (int x = 0; x < w; ++x) dst[x] = table[(src[x >> 3] >> (x & 7)) & 1];
      else
        for (int x = 0; x < w; ++x) dst[x] = table[src[x]];
    }
    return true;
  }
  if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32) {
    for (int y = 0; y < h; ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      uint32_t* dst = reinterpret_cast<uint32_t*>(rows.Row(y));
      for (int x = 0; x < w; ++x)
        dst[x] = pack(f == QImage::Format_RGB32 ? (src[x] | 0xFF000000u) : src[x]);
    }
    return true;
  }
  const QImage::Format want = rows.blueFirst ? QImage::Format_ARGB32 : QImage::Format_RGBA8888;
  const int rowsPerBand = std::max(1, int((size_t(1) << 20) / (size_t(w) * 4)));
  for (int y0 = 0; y0 < h; y0 += rowsPerBand) {
    const int bh = std::min(rowsPerBand, h - y0);
    // The band as it lies in the reader's picture, converted without a copy of it first.
    const QImage band(image.constScanLine(y0), w, bh, image.bytesPerLine(), f);
    const QImage part = band.convertToFormat(want);
    if (part.isNull()) return false;
    for (int y = 0; y < bh; ++y)
      std::memcpy(rows.Row(y0 + y), part.constScanLine(y), size_t(w) * 4);
  }
  return true;
}

// Qt's own cap on a reader's picture, for the scope.
class AllocationLimit {
 public:
  explicit AllocationLimit(uint64_t bytes) : m_previous(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(int(std::min<uint64_t>((bytes >> 20) + 1, 1 << 20)));
  }
  ~AllocationLimit() { QImageReader::setAllocationLimit(m_previous); }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  int m_previous;
};

}  // namespace

bool QtDecodeImageBytes(const uint8_t* data, size_t size, const std::string& name,
                        const PixelTarget& target, ImageFileError* why) {
  auto fail = [why](ImageFileError e) {
    if (why) *why = e;
    return false;
  };
  if (!data || size == 0) return fail(ImageFileError::unknownFormat);
  if (LooksLikeSvg(data, size)) return fail(ImageFileError::notRaster);
  // Read from the bytes, so the format is told by what they hold, never by the file's name.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QByteArray format = reader.format().toLower();
  if (format.isEmpty()) {
    // A few raster formats have no signature; there the name's extension says which.
    const QByteArray ext = QFileInfo(QString::fromStdString(name)).suffix().toLower().toLatin1();
    if (Listed(ext, kRasterFormats)) {
      reader.setDevice(nullptr);
      buffer.seek(0);
      reader.setDevice(&buffer);
      reader.setFormat(ext);
      if (reader.canRead()) format = ext;
    }
  }
  if (Listed(format, kVectorFormats)) return fail(ImageFileError::notRaster);
  if (!Listed(format, kRasterFormats)) return fail(ImageFileError::unknownFormat);

  // The picture's size from its headers, before the reader makes any pixel. Containers are read
  // here: a GIF's screen, an icon's entries. Beside ours the reader makes its own picture, of as
  // many bits a pixel as its format says (32 where it says nothing), decodes its samples into it
  // and has them converted to ours: counted as four times its bytes.
  Extent e;
  int nativeBits = 32;
  if (format == "gif") {
    e = GifExtent(data, size);
  } else if (format == "ico" || format == "cur") {
    e = IconExtent(data, size);
  } else if (format == "icns") {
    e = IcnsExtent(data, size);
  } else if (const QSize s = reader.size(); s.isValid()) {
    e.Grow(s.width(), s.height());
    const QImage::Format native = reader.imageFormat();
    if (native != QImage::Format_Invalid) nativeBits = QImage::toPixelFormat(native).bitsPerPixel();
    e.bilevel = native == QImage::Format_Mono || native == QImage::Format_MonoLSB;
  }
  if (!e.known || e.width <= 0 || e.height <= 0) return fail(ImageFileError::damaged);
  if (e.width > kMaxImageSide || e.height > kMaxImageSide) return fail(ImageFileError::tooLarge);
  const uint64_t pixels = uint64_t(e.width) * uint64_t(e.height);
  if (!PictureFitsItsBytes(e.bilevel ? PictureData::bilevel : PictureData::lossless, e.width,
                           e.height, size, pixels * uint64_t(nativeBits) / 2))
    return fail(ImageFileError::tooLarge);

  QImage image;
  {
    // Qt's cap stands behind the headers read above, for files that declare one size and hold
    // another: room for the largest pixels a reader makes (16 bytes).
    const AllocationLimit limit(pixels * 16);
    if (!reader.read(&image) || image.isNull()) return fail(ImageFileError::damaged);
  }
  const int w = image.width(), h = image.height();
  if (int64_t(w) * h > int64_t(pixels) || std::max(w, h) > std::max(e.width, e.height))
    return fail(ImageFileError::tooLarge);
  PixelRows rows;
  try {
    rows = target(w, h);
  } catch (const std::exception&) {
    rows = PixelRows{};
  }
  if (!rows.top) return fail(ImageFileError::tooLarge);
  if (!CopyRows(image, rows)) return fail(ImageFileError::tooLarge);
  if (why) *why = ImageFileError::none;
  return true;
}

}  // namespace velmora::qtwin
