#include "platform/vurode/ImageFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace {

// What any picture may cost, what it may cost for each byte of its file, and how many pixels
// of width and height a byte of a one-bit picture's file may stand for.
constexpr uint64_t kFreePictureBytes = uint64_t(48) << 20;
constexpr uint64_t kPictureBytesPerFileByte = 256;
constexpr uint64_t kEdgePixelsPerFileByte = 12;

bool SideOk(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

}  // namespace

bool PictureFitsItsBytes(PictureData data, int64_t width, int64_t height, uint64_t fileBytes,
                         uint64_t decoderBytes) {
  if (!SideOk(width, height)) return false;
  const uint64_t cost = uint64_t(width) * uint64_t(height) * 4 + decoderBytes;
  if (cost <= kFreePictureBytes) return true;
  if ((cost + kPictureBytesPerFileByte - 1) / kPictureBytesPerFileByte <= fileBytes) return true;
  return data == PictureData::bilevel &&
         uint64_t(width + height) <= fileBytes / kEdgePixelsPerFileByte;
}

namespace {

// The cause of the last refusal on this thread, for the caller that asks (set by Fits and Take).
thread_local ImageFileError t_why = ImageFileError::none;

bool Fits(PictureData data, int64_t w, int64_t h, uint64_t fileBytes, uint64_t decoderBytes = 0) {
  const bool ok = PictureFitsItsBytes(data, w, h, fileBytes, decoderBytes);
  if (!ok && w > 0 && h > 0) t_why = ImageFileError::tooLarge;
  return ok;
}

// The caller's rows for a w x h picture; false (too large) when it has none to give.
bool Take(const PixelTarget& target, int w, int h, PixelRows& rows) {
  try {
    rows = target(w, h);
  } catch (const std::exception&) {  // out of memory, or a size the container cannot hold
    rows = PixelRows{};
  }
  if (!rows.top) t_why = ImageFileError::tooLarge;
  return rows.top != nullptr;
}

void PutPixel(uint8_t* dst, bool blueFirst, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  dst[0] = blueFirst ? b : r;
  dst[1] = g;
  dst[2] = blueFirst ? r : b;
  dst[3] = a;
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Position and width of a colour mask, to widen any field to 8 bits.
struct Mask {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Mask(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  uint8_t Get(uint32_t v) const {
    if (!mask) return 0;
    const uint32_t f = (v & mask) >> shift;
    const uint32_t maxv = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return static_cast<uint8_t>((uint64_t(f) * 255 + maxv / 2) / maxv);
  }
};

bool DecodeBmp(const uint8_t* d, size_t n, const PixelTarget& target) {
  if (n < 14 + 40) return false;
  const uint32_t pixelOffset = Le32(d + 10);
  const uint32_t infoSize = Le32(d + 14);
  if (infoSize < 40 || 14 + size_t(infoSize) > n) return false;
  const int32_t w = static_cast<int32_t>(Le32(d + 18));
  const int32_t hRaw = static_cast<int32_t>(Le32(d + 22));
  const int bpp = Le16(d + 28);
  const uint32_t compression = Le32(d + 30);
  uint32_t colours = Le32(d + 46);
  const bool topDown = hRaw < 0;
  const int64_t h = topDown ? -int64_t(hRaw) : hRaw;
  if (!SideOk(w, h)) {
    if (w > 0 && h > 0) t_why = ImageFileError::tooLarge;
    return false;
  }

  uint32_t rm = 0, gm = 0, bm = 0, am = 0;
  if (compression == 3 || compression == 6) {  // bit fields, after the header or inside it
    const size_t at = 14 + 40;  // right after the basic header, inside the larger ones
    if (at + 12 > n) return false;
    rm = Le32(d + at);
    gm = Le32(d + at + 4);
    bm = Le32(d + at + 8);
    if (infoSize >= 56 || (compression == 6 && at + 16 <= n)) am = Le32(d + at + 12);
    if (bpp != 16 && bpp != 32) return false;
  } else if (compression == 0) {
    if (bpp == 16) { rm = 0x7C00; gm = 0x03E0; bm = 0x001F; }
    if (bpp == 32) { rm = 0x00FF0000; gm = 0x0000FF00; bm = 0x000000FF; }
  } else {
    return false;  // run-length and embedded formats are not read
  }

  std::vector<uint8_t> palette;  // BGRx entries
  if (bpp <= 8) {
    if (bpp != 1 && bpp != 4 && bpp != 8) return false;
    if (colours == 0 || colours > (1u << bpp)) colours = 1u << bpp;
    const size_t at = 14 + size_t(infoSize);
    if (at + size_t(colours) * 4 > n) return false;
    palette.assign(d + at, d + at + size_t(colours) * 4);
  } else if (bpp != 16 && bpp != 24 && bpp != 32) {
    return false;
  }

  const size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
  if (pixelOffset > n || stride * size_t(h) > n - pixelOffset) return false;
  if (!Fits(bpp == 1 ? PictureData::bilevel : PictureData::lossless, w, h, n)) return false;

  const Mask mr(rm), mg(gm), mb(bm), ma(am);
  PixelRows rows;
  if (!Take(target, w, static_cast<int>(h), rows)) return false;
  for (int64_t row = 0; row < h; ++row) {
    const uint8_t* src = d + pixelOffset + stride * size_t(topDown ? row : h - 1 - row);
    uint8_t* dst = rows.Row(row);
    for (int x = 0; x < w; ++x, dst += 4) {
      if (bpp <= 8) {
        const int perByte = 8 / bpp;
        const int shift = 8 - bpp * (1 + x % perByte);
        const uint32_t idx = (src[x / perByte] >> shift) & ((1u << bpp) - 1);
        if (idx >= colours) return false;
        PutPixel(dst, rows.blueFirst, palette[idx * 4 + 2], palette[idx * 4 + 1], palette[idx * 4],
                 255);
      } else if (bpp == 24) {
        PutPixel(dst, rows.blueFirst, src[x * 3 + 2], src[x * 3 + 1], src[x * 3], 255);
      } else {
        const uint32_t v = bpp == 16 ? Le16(src + x * 2) : Le32(src + x * 4);
        PutPixel(dst, rows.blueFirst, mr.Get(v), mg.Get(v), mb.Get(v), am ? ma.Get(v) : 255);
      }
    }
  }
  return true;
}

// The samples a PNG inflates to: each row's filter byte and its packed samples. The header is
// IHDR, first chunk (the library checked it): bit depth at byte 24, colour type at byte 25.
uint64_t PngRawBytes(const uint8_t* d, uint64_t w, uint64_t h) {
  const uint64_t depth = d[24];
  uint64_t channels = 1;
  switch (d[25]) {
    case 2: channels = 3; break;  // RGB
    case 4: channels = 2; break;  // grey + alpha
    case 6: channels = 4; break;  // RGBA
    default: break;               // grey, palette
  }
  return (1 + (w * depth * channels + 7) / 8) * h;
}

// Deflate packs at most 1032 bytes into one (a 258-byte match in two 1-bit codes), so a file
// shorter than its samples over 1032 cannot hold them; refusing it early keeps a header of a
// few bytes from making us allocate for the whole picture.
bool PngLongEnough(size_t n, uint64_t rawBytes) { return uint64_t(n) * 1032 >= rawBytes; }

bool DecodePng(const uint8_t* d, size_t n, const PixelTarget& target) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, d, n)) return false;
  struct Closer {
    png_image* image;
    ~Closer() { png_image_free(image); }
  } closer{&image};
  // One bit a pixel: grey or palette of depth 1 (IHDR's depth and colour type, bytes 24 and 25).
  // Beside our copy the library makes every sample it inflates.
  if (n < 26) return false;
  const bool bilevel = d[24] == 1 && (d[25] == 0 || d[25] == 3);
  const uint64_t raw = PngRawBytes(d, image.width, image.height);
  if (!Fits(bilevel ? PictureData::bilevel : PictureData::lossless, image.width, image.height, n,
            raw) ||
      !PngLongEnough(n, raw))
    return false;
  PixelRows rows;
  if (!Take(target, int(image.width), int(image.height), rows)) return false;
  image.format = rows.blueFirst ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
  // The library takes the first row in memory and a stride in samples (bytes, at 8 bits a
  // sample), negative when the rows are kept bottom first.
  void* first = rows.step < 0 ? rows.Row(image.height - 1) : rows.top;
  return png_image_finish_read(&image, nullptr, first, png_int_32(rows.step), nullptr) != 0;
}

struct JpegError {
  jpeg_error_mgr mgr;  // first: the library's pointer to it is cast back to this record
  std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Warnings are not printed. A file that ends before its picture does, or whose coded data
// ends at a marker before the blocks do, is damaged: the library would go on inventing grey
// rows for the rest of the declared size, so decoding stops here.
void JpegWarn(j_common_ptr cinfo, int level) {
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
    JpegFail(cinfo);
}

// Every scan of a progressive picture walks all its blocks again, and a refining scan every
// coefficient of each: a file of tiny scans (a run of end-of-block codes covers 32,767 blocks in
// two bytes) would cost its byte count times the declared size. Pictures use a dozen or so
// scans and look at each coefficient about three times in all; we allow four times, and 1,024
// looks for each byte of the file, and at most 500 scans.
constexpr int kMaxJpegScans = 500;
constexpr uint64_t kJpegLooksPerCoefficient = 4;
constexpr uint64_t kJpegLooksPerFileByte = 1024;

struct JpegScans {
  jpeg_progress_mgr mgr;  // first: the library's pointer to it is cast back to this record
  int seen = 0;           // the last scan counted
  uint64_t looks = 0;     // coefficients looked at by the scans counted
  uint64_t allowed = 0;
};

uint64_t ScanLooks(const jpeg_decompress_struct& c) {
  uint64_t blocks = 0;
  for (int i = 0; i < c.comps_in_scan; ++i)
    blocks += uint64_t(c.cur_comp_info[i]->width_in_blocks) * c.cur_comp_info[i]->height_in_blocks;
  return blocks * uint64_t(std::max(0, c.Se - c.Ss) + 1);
}

// Counts each scan as its header is read, before its data is decoded.
void CountScan(j_decompress_ptr cinfo, JpegScans& scans) {
  if (cinfo->input_scan_number == scans.seen) return;
  scans.seen = cinfo->input_scan_number;
  scans.looks += ScanLooks(*cinfo);
  if (scans.seen > kMaxJpegScans || scans.looks > scans.allowed) {
    t_why = ImageFileError::tooLarge;
    JpegFail(reinterpret_cast<j_common_ptr>(cinfo));
  }
}

void JpegProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor)
    CountScan(reinterpret_cast<j_decompress_ptr>(cinfo),
              *reinterpret_cast<JpegScans*>(cinfo->progress));
}

// Huffman coding spends at least one bit on every 8x8 block of a scan, and the first scan
// (interleaved, or one component's own) has at least one block per MCU of the picture. Data
// after the first scan header shorter than an eighth of a byte per MCU therefore cannot be a
// whole picture: refused before anything is allocated for the declared size. Arithmetic coding
// adapts to near-certain decisions and can spend far less on a flat picture, but not nothing;
// 128 MCUs a byte is beyond any picture with content.
constexpr uint64_t kArithMcusPerByte = 128;

bool JpegLongEnough(const jpeg_decompress_struct& cinfo) {
  const uint64_t mcuW = 8 * uint64_t(cinfo.max_h_samp_factor), mcuH = 8 * uint64_t(cinfo.max_v_samp_factor);
  const uint64_t mcus = (cinfo.image_width + mcuW - 1) / mcuW * ((cinfo.image_height + mcuH - 1) / mcuH);
  const uint64_t bytes = cinfo.src->bytes_in_buffer;
  return cinfo.arith_code ? bytes * kArithMcusPerByte >= mcus : bytes * 8 >= mcus;
}

// The library's own buffers may take 64 MB and 1 KB more for every byte of the file; a picture
// needing more is refused instead of being given it.
constexpr long kJpegMemoryBase = 64l << 20;
constexpr long kJpegMemoryPerByte = 1024;

bool DecodeJpeg(const uint8_t* d, size_t n, const PixelTarget& target) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegWarn;
  // Nothing in this frame needs destroying: libjpeg reports errors by jumping out of its calls.
  JpegScans scans{};
  scans.mgr.progress_monitor = JpegProgress;
  jpeg_create_decompress(&cinfo);
  if (setjmp(err.jump)) {
    // Whole-picture buffers beyond what the file's size allows.
    if (err.mgr.msg_code == JERR_NO_BACKING_STORE) t_why = ImageFileError::tooLarge;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.progress = &scans.mgr;
  cinfo.mem->max_memory_to_use = kJpegMemoryBase + kJpegMemoryPerByte * long(std::min<size_t>(n, size_t(1) << 30));
  jpeg_mem_src(&cinfo, d, static_cast<unsigned long>(n));
  jpeg_read_header(&cinfo, TRUE);
  // A picture of several scans keeps every coefficient until the last (128 bytes a block).
  uint64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c)
    blocks += uint64_t(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
  const uint64_t coefficientBytes = jpeg_has_multiple_scans(&cinfo) ? blocks * 128 : 0;
  if (!Fits(PictureData::dct, cinfo.image_width, cinfo.image_height, n, coefficientBytes) ||
      !JpegLongEnough(cinfo))
    JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  scans.allowed = kJpegLooksPerCoefficient * blocks * 64 + kJpegLooksPerFileByte * n;
  CountScan(&cinfo, scans);
  PixelRows rows;
  if (!Take(target, int(cinfo.image_width), int(cinfo.image_height), rows))
    JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  cinfo.out_color_space = rows.blueFirst ? JCS_EXT_BGRA : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height)
    JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  // Arithmetic-coded data that reaches a marker is followed by zero data until the blocks are
  // done, which is sound only at the very end: the decoder reads a few bytes ahead, and the
  // library decodes up to one row of MCUs ahead of the lines handed out. A marker reached with
  // more rows of MCUs left than that means the data ran out and the rest would be invented.
  const JDIMENSION mcuRows = 8 * JDIMENSION(cinfo.max_v_samp_factor);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rows.Row(cinfo.output_scanline);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
    const int marker = cinfo.unread_marker;
    if (cinfo.arith_code && marker != 0 && !(marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7) &&
        cinfo.output_height - cinfo.output_scanline > 3 * mcuRows)
      JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

namespace {
std::atomic<ImageFileDecoder> g_extraDecoder{nullptr};
}  // namespace

ImageFileDecoder SetImageFileDecoder(ImageFileDecoder decoder) { return g_extraDecoder.exchange(decoder); }

namespace {

bool DecodeKnown(const uint8_t* data, size_t size, const PixelTarget& target) {
  if (data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, target);
  if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return DecodePng(data, size, target);
  return DecodeJpeg(data, size, target);
}

// Formats told by their first bytes: ours, and those the installed decoder reads.
bool OursByContent(const uint8_t* d, size_t n) {
  return n >= 4 && ((d[0] == 'B' && d[1] == 'M') || (n >= 8 && png_sig_cmp(d, 0, 8) == 0) ||
                    (d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF));
}
bool OthersByContent(const uint8_t* d, size_t n) {
  return n >= 4 && (std::memcmp(d, "GIF8", 4) == 0 || std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0);
}

void Tell(ImageFileError* why, ImageFileError e) {
  if (why) *why = e;
}

// Decodes into a picture of its own, handed over only when whole.
template <class Decode>
bool DecodeWhole(DecodedImage& out, const Decode& decode) {
  DecodedImage img;
  const PixelTarget target = [&img](int w, int h) {
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    return PixelRows{img.rgba.data(), ptrdiff_t(w) * 4, false};
  };
  if (!decode(target)) return false;
  out = std::move(img);
  return true;
}

}  // namespace

bool DecodeImageBytesInto(const uint8_t* data, size_t size, const PixelTarget& target,
                          ImageFileError* why) {
  if (!data || !OursByContent(data, size)) {
    Tell(why, ImageFileError::unknownFormat);
    return false;
  }
  t_why = ImageFileError::none;
  const bool ok = DecodeKnown(data, size, target);
  Tell(why, ok ? ImageFileError::none : t_why == ImageFileError::tooLarge ? t_why : ImageFileError::damaged);
  return ok;
}

bool DecodeImageBytes(const uint8_t* data, size_t size, DecodedImage& out, ImageFileError* why) {
  return DecodeWhole(out, [&](const PixelTarget& target) {
    return DecodeImageBytesInto(data, size, target, why);
  });
}

bool DecodeImageFileInto(const std::string& path, const PixelTarget& target, ImageFileError* why) {
  // Only a regular file is read: opened without waiting, so a pipe or a device named as a picture
  // is refused at once instead of holding the program in the open or the read.
  Tell(why, ImageFileError::unreadable);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const off_t len = st.st_size;
  if (len <= 0) {
    Tell(why, ImageFileError::unknownFormat);
    return false;
  }
  // A picture larger than the biggest one we decode, uncompressed, is not read at all.
  if (len > kMaxImagePixels * 4 + (1 << 20)) {
    Tell(why, ImageFileError::tooLarge);
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  if (OursByContent(bytes.data(), bytes.size()))
    return DecodeImageBytesInto(bytes.data(), bytes.size(), target, why);
  // Others are left to the installed decoder; a file it cannot read is damaged when its first
  // bytes name a format it knows, else of no known format unless it says otherwise.
  const ImageFileError unread = OthersByContent(bytes.data(), bytes.size())
                                    ? ImageFileError::damaged
                                    : ImageFileError::unknownFormat;
  Tell(why, unread);
  const ImageFileDecoder extra = g_extraDecoder.load();
  if (!extra) return false;
  // The installed decoder is held to the loosest of the rules the built-in ones keep.
  bool asked = false, refused = false;
  const PixelTarget checked = [&](int w, int h) {
    asked = true;
    refused = !PictureFitsItsBytes(PictureData::bilevel, w, h, bytes.size());
    return refused ? PixelRows{} : target(w, h);
  };
  ImageFileError extraWhy = ImageFileError::unknownFormat;
  if (extra(bytes.data(), bytes.size(), path, checked, &extraWhy) && asked) {
    Tell(why, ImageFileError::none);
    return true;
  }
  if (refused) Tell(why, ImageFileError::tooLarge);
  else if (extraWhy == ImageFileError::none || extraWhy == ImageFileError::unknownFormat)
    Tell(why, extraWhy == ImageFileError::none ? ImageFileError::damaged : unread);
  else Tell(why, extraWhy);
  return false;
}

bool DecodeImageFile(const std::string& path, DecodedImage& out, ImageFileError* why) {
  return DecodeWhole(
      out, [&](const PixelTarget& target) { return DecodeImageFileInto(path, target, why); });
}
