// Picture files written byte by byte for the decoder tests and the fuzz seeds: PNG of any depth,
// colour type and interlacing; TIFF in strips (uncompressed, deflate, PackBits or CCITT group 4);
// GIF with real LZW coding; lossless WebP of one colour; icons wrapping a PNG; hand-made JPEG
// streams (flat baseline, arithmetic-coded with no data, progressive scans of end-of-block runs);
// the small text formats. Rows come from a callback (packed samples, most significant bit first)
// or are blank. Header only; the user links zlib.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

namespace testpic {

using Bytes = std::vector<uint8_t>;
// Fills row y: packed samples, most significant bit first, no padding beyond the last byte.
using RowFill = std::function<void(uint32_t y, uint8_t* row)>;

inline void Be16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void Be32(Bytes& b, uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}
inline void Le16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}
inline void Put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void Put(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }

// A zlib stream of the chunks next() hands out (it returns false when there are no more).
inline Bytes Deflate(const std::function<bool(Bytes& chunk)>& next, int level = 9) {
  z_stream z{};
  deflateInit(&z, level);
  Bytes out, chunk;
  uint8_t buf[1 << 15];
  bool more = true;
  while (more) {
    chunk.clear();
    more = next(chunk);
    z.next_in = chunk.data();
    z.avail_in = uInt(chunk.size());
    const int flush = more ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = buf;
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  return out;
}

// ---------------------------------------------------------------------------------------------
// PNG

struct PngSpec {
  uint32_t width = 1, height = 1;
  int depth = 8;
  int colour = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  bool interlaced = false;
  std::vector<std::array<uint8_t, 3>> palette;  // palette pictures: black and white when empty
};

inline int PngChannels(int colour) {
  return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
}

inline void PngChunk(Bytes& b, const char* type, const Bytes& data) {
  Be32(b, uint32_t(data.size()));
  const size_t at = b.size();
  b.insert(b.end(), type, type + 4);
  Put(b, data);
  Be32(b, uint32_t(crc32(0, b.data() + at, uInt(b.size() - at))));
}

// Bits [from, from + n) of src to bits [to, to + n) of dst, most significant bit first.
inline void CopyBits(const uint8_t* src, uint64_t from, uint8_t* dst, uint64_t to, int n) {
  for (int i = 0; i < n; ++i) {
    const uint64_t s = from + i, d = to + i;
    const int bit = (src[s >> 3] >> (7 - (s & 7))) & 1;
    if (bit) dst[d >> 3] |= uint8_t(0x80 >> (d & 7));
  }
}

// Without `fill` every sample is 0. `level` is deflate's (9 smallest, 1 quickest).
inline Bytes Png(const PngSpec& s, const RowFill& fill = {}, int level = 9) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  Be32(ihdr, s.width);
  Be32(ihdr, s.height);
  ihdr.insert(ihdr.end(),
              {uint8_t(s.depth), uint8_t(s.colour), 0, 0, uint8_t(s.interlaced ? 1 : 0)});
  PngChunk(b, "IHDR", ihdr);
  if (s.colour == 3) {
    Bytes plte;
    if (s.palette.empty()) plte = {0, 0, 0, 255, 255, 255};
    for (const auto& c : s.palette) plte.insert(plte.end(), c.begin(), c.end());
    PngChunk(b, "PLTE", plte);
  }
  const int bpp = s.depth * PngChannels(s.colour);
  const uint64_t fullRow = (uint64_t(s.width) * bpp + 7) / 8;
  // Passes as (x start, x step, y start, y step); one pass of everything when not interlaced.
  std::vector<std::array<uint32_t, 4>> passes = {{0, 1, 0, 1}};
  if (s.interlaced)
    passes = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
              {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
  size_t pass = 0;
  uint32_t y = passes[0][2];
  Bytes full(fullRow);
  Bytes idat = Deflate(
      [&](Bytes& chunk) {
        // About 1 MB of filtered rows a call.
        while (chunk.size() < (1u << 20) && pass < passes.size()) {
          const auto [x0, dx, y0, dy] = passes[pass];
          const uint32_t cols = s.width > x0 ? (s.width - x0 + dx - 1) / dx : 0;
          if (cols == 0 || y >= s.height) {
            if (++pass < passes.size()) y = passes[pass][2];
            continue;
          }
          const uint64_t rowBytes = (uint64_t(cols) * bpp + 7) / 8;
          const size_t at = chunk.size();
          chunk.resize(at + 1 + rowBytes, 0);  // filter byte 0: none
          if (fill) {
            std::fill(full.begin(), full.end(), 0);
            fill(y, full.data());
            if (dx == 1) std::memcpy(chunk.data() + at + 1, full.data(), rowBytes);
            else
              for (uint32_t c = 0; c < cols; ++c)
                CopyBits(full.data(), uint64_t(x0 + c * dx) * bpp, chunk.data() + at + 1,
                         uint64_t(c) * bpp, bpp);
          }
          y += dy;
        }
        return pass < passes.size();
      },
      level);
  PngChunk(b, "IDAT", idat);
  PngChunk(b, "IEND", {});
  return b;
}

// The PNG grown to `total` bytes by a private chunk of zeros before its end, which readers skip.
inline Bytes PadPng(Bytes png, size_t total) {
  if (png.size() + 12 >= total) return png;
  const Bytes end(png.end() - 12, png.end());
  png.resize(png.size() - 12);
  PngChunk(png, "vlPd", Bytes(total - png.size() - 24, 0));
  Put(png, end);
  return png;
}

// ---------------------------------------------------------------------------------------------
// TIFF

enum class TiffCoding : uint16_t { none = 1, group4 = 4, deflate = 8, packBits = 32773 };

struct TiffSpec {
  uint32_t width = 1, height = 1;
  int bitsPerSample = 1;
  int samples = 1;
  int photometric = 0;    // 0 white is zero, 1 black is zero, 2 RGB, 3 palette
  bool floating = false;  // IEEE samples
  TiffCoding coding = TiffCoding::none;
  uint32_t rowsPerStrip = 0;  // 0: one strip
};

// Bit writer, most significant bit first.
struct MsbBits {
  Bytes out;
  uint32_t acc = 0;
  int n = 0;
  void Put(uint32_t code, int len) {
    for (int i = len - 1; i >= 0; --i) {
      acc = (acc << 1) | ((code >> i) & 1);
      if (++n == 8) {
        out.push_back(uint8_t(acc));
        acc = 0;
        n = 0;
      }
    }
  }
  Bytes Done() {
    if (n > 0) out.push_back(uint8_t(acc << (8 - n)));
    n = 0;
    acc = 0;
    return std::move(out);
  }
};

// CCITT run-length codes {length, code}: terminating runs 0..63, make-up runs 64..1728 by 64,
// then the make-up runs 1792..2560 both colours share.
inline const std::array<std::pair<int, int>, 104>& FaxCodes(bool black) {
  static const std::array<std::pair<int, int>, 104> white = {{
      {8, 0x35},  {6, 0x7},   {4, 0x7},   {4, 0x8},   {4, 0xB},   {4, 0xC},   {4, 0xE},
      {4, 0xF},   {5, 0x13},  {5, 0x14},  {5, 0x7},   {5, 0x8},   {6, 0x8},   {6, 0x3},
      {6, 0x34},  {6, 0x35},  {6, 0x2A},  {6, 0x2B},  {7, 0x27},  {7, 0xC},   {7, 0x8},
      {7, 0x17},  {7, 0x3},   {7, 0x4},   {7, 0x28},  {7, 0x2B},  {7, 0x13},  {7, 0x24},
      {7, 0x18},  {8, 0x2},   {8, 0x3},   {8, 0x1A},  {8, 0x1B},  {8, 0x12},  {8, 0x13},
      {8, 0x14},  {8, 0x15},  {8, 0x16},  {8, 0x17},  {8, 0x28},  {8, 0x29},  {8, 0x2A},
      {8, 0x2B},  {8, 0x2C},  {8, 0x2D},  {8, 0x4},   {8, 0x5},   {8, 0xA},   {8, 0xB},
      {8, 0x52},  {8, 0x53},  {8, 0x54},  {8, 0x55},  {8, 0x24},  {8, 0x25},  {8, 0x58},
      {8, 0x59},  {8, 0x5A},  {8, 0x5B},  {8, 0x4A},  {8, 0x4B},  {8, 0x32},  {8, 0x33},
      {8, 0x34},  {5, 0x1B},  {5, 0x12},  {6, 0x17},  {7, 0x37},  {8, 0x36},  {8, 0x37},
      {8, 0x64},  {8, 0x65},  {8, 0x68},  {8, 0x67},  {9, 0xCC},  {9, 0xCD},  {9, 0xD2},
      {9, 0xD3},  {9, 0xD4},  {9, 0xD5},  {9, 0xD6},  {9, 0xD7},  {9, 0xD8},  {9, 0xD9},
      {9, 0xDA},  {9, 0xDB},  {9, 0x98},  {9, 0x99},  {9, 0x9A},  {6, 0x18},  {9, 0x9B},
      {11, 0x8},  {11, 0xC},  {11, 0xD},  {12, 0x12}, {12, 0x13}, {12, 0x14}, {12, 0x15},
      {12, 0x16}, {12, 0x17}, {12, 0x1C}, {12, 0x1D}, {12, 0x1E}, {12, 0x1F},
  }};
  static const std::array<std::pair<int, int>, 104> blackCodes = {{
      {10, 0x37}, {3, 0x2},   {2, 0x3},   {2, 0x2},   {3, 0x3},   {4, 0x3},   {4, 0x2},
      {5, 0x3},   {6, 0x5},   {6, 0x4},   {7, 0x4},   {7, 0x5},   {7, 0x7},   {8, 0x4},
      {8, 0x7},   {9, 0x18},  {10, 0x17}, {10, 0x18}, {10, 0x8},  {11, 0x67}, {11, 0x68},
      {11, 0x6C}, {11, 0x37}, {11, 0x28}, {11, 0x17}, {11, 0x18}, {12, 0xCA}, {12, 0xCB},
      {12, 0xCC}, {12, 0xCD}, {12, 0x68}, {12, 0x69}, {12, 0x6A}, {12, 0x6B}, {12, 0xD2},
      {12, 0xD3}, {12, 0xD4}, {12, 0xD5}, {12, 0xD6}, {12, 0xD7}, {12, 0x6C}, {12, 0x6D},
      {12, 0xDA}, {12, 0xDB}, {12, 0x54}, {12, 0x55}, {12, 0x56}, {12, 0x57}, {12, 0x64},
      {12, 0x65}, {12, 0x52}, {12, 0x53}, {12, 0x24}, {12, 0x37}, {12, 0x38}, {12, 0x27},
      {12, 0x28}, {12, 0x58}, {12, 0x59}, {12, 0x2B}, {12, 0x2C}, {12, 0x5A}, {12, 0x66},
      {12, 0x67}, {10, 0xF},  {12, 0xC8}, {12, 0xC9}, {12, 0x5B}, {12, 0x33}, {12, 0x34},
      {12, 0x35}, {13, 0x6C}, {13, 0x6D}, {13, 0x4A}, {13, 0x4B}, {13, 0x4C}, {13, 0x4D},
      {13, 0x72}, {13, 0x73}, {13, 0x74}, {13, 0x75}, {13, 0x76}, {13, 0x77}, {13, 0x52},
      {13, 0x53}, {13, 0x54}, {13, 0x55}, {13, 0x5A}, {13, 0x5B}, {13, 0x64}, {13, 0x65},
      {11, 0x8},  {11, 0xC},  {11, 0xD},  {12, 0x12}, {12, 0x13}, {12, 0x14}, {12, 0x15},
      {12, 0x16}, {12, 0x17}, {12, 0x1C}, {12, 0x1D}, {12, 0x1E}, {12, 0x1F},
  }};
  return black ? blackCodes : white;
}

inline void FaxRun(MsbBits& bits, uint32_t run, bool black) {
  const auto& codes = FaxCodes(black);
  while (run >= 2560) {
    bits.Put(codes[103].second, codes[103].first);
    run -= 2560;
  }
  if (run >= 64) {
    const auto& c = codes[63 + run / 64];
    bits.Put(c.second, c.first);
    run %= 64;
  }
  bits.Put(codes[run].second, codes[run].first);
}

// Where the colour changes along a row of `width` 1-bit pixels (1 black), each change a start of
// black at an even index and of white at an odd one, closed by two entries of `width`.
inline std::vector<uint32_t> FaxChanges(const uint8_t* row, uint32_t width) {
  std::vector<uint32_t> c;
  int colour = 0;
  for (uint32_t x = 0; x < width; ++x) {
    const int p = (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (p != colour) {
      c.push_back(x);
      colour = p;
    }
  }
  c.push_back(width);
  c.push_back(width);
  return c;
}

// One row in two-dimensional coding against the row above it (ref).
inline void FaxRow(MsbBits& bits, const std::vector<uint32_t>& ref,
                   const std::vector<uint32_t>& cur, uint32_t width) {
  int64_t a0 = -1;
  bool black = false;
  size_t ia = 0;  // first change of the coding row beyond a0
  while (a0 < int64_t(width)) {
    while (ia + 2 < cur.size() && int64_t(cur[ia]) <= a0) ++ia;
    const uint32_t a1 = cur[ia], a2 = cur[std::min(ia + 1, cur.size() - 1)];
    // b1: the first change of the reference row beyond a0 to the colour opposite a0's.
    size_t ib = 0;
    while (ib + 2 < ref.size() && (int64_t(ref[ib]) <= a0 || (ib % 2 == 0) == black)) ++ib;
    const uint32_t b1 = ref[ib], b2 = ref[std::min(ib + 1, ref.size() - 1)];
    if (b2 < a1) {
      bits.Put(0x1, 4);  // pass
      a0 = b2;
    } else if (int64_t(a1) - int64_t(b1) >= -3 && int64_t(a1) - int64_t(b1) <= 3) {
      static const std::pair<int, int> vertical[7] = {{7, 0x2}, {6, 0x2}, {3, 0x2}, {1, 0x1},
                                                      {3, 0x3}, {6, 0x3}, {7, 0x3}};
      const auto& v = vertical[int64_t(a1) - int64_t(b1) + 3];
      bits.Put(v.second, v.first);
      a0 = a1;
      black = !black;
    } else {
      bits.Put(0x1, 3);  // horizontal
      FaxRun(bits, uint32_t(a1 - std::max<int64_t>(a0, 0)), black);
      FaxRun(bits, a2 - a1, !black);
      a0 = a2;
    }
  }
}

inline Bytes PackBits(const uint8_t* d, size_t n) {
  Bytes out;
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && d[i + run] == d[i]) ++run;
    if (run > 1) {
      out.push_back(uint8_t(257 - run));
      out.push_back(d[i]);
      i += run;
      continue;
    }
    size_t lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && d[i + lit] == d[i + lit + 1])) ++lit;
    out.push_back(uint8_t(lit - 1));
    out.insert(out.end(), d + i, d + i + lit);
    i += lit;
  }
  return out;
}

// Takes the picture's description (TiffSpec), its rows' fill and a strip's first row and row
// count; gives the strip's bytes in the picture's coding (row is the scratch row, of the row's
// bytes).
inline Bytes TiffStrip(const TiffSpec& s, const RowFill& fill, uint32_t y0, uint32_t rows,
                       Bytes& row) {
  Bytes strip;
  uint32_t y = y0;
  auto next = [&](Bytes& r) {
    std::fill(r.begin(), r.end(), 0);
    if (fill) fill(y, r.data());
    ++y;
  };
  if (s.coding == TiffCoding::deflate) {
    strip = Deflate([&](Bytes& chunk) {
      while (chunk.size() < (1u << 20) && y < y0 + rows) {
        next(row);
        Put(chunk, row);
      }
      return y < y0 + rows;
    });
  } else if (s.coding == TiffCoding::group4) {
    MsbBits bits;
    std::vector<uint32_t> ref = {s.width, s.width};
    while (y < y0 + rows) {
      next(row);
      std::vector<uint32_t> cur = FaxChanges(row.data(), s.width);
      FaxRow(bits, ref, cur, s.width);
      ref = std::move(cur);
    }
    bits.Put(0x001, 12);  // end of facsimile block
    bits.Put(0x001, 12);
    strip = bits.Done();
  } else {
    while (y < y0 + rows) {
      next(row);
      Put(strip, s.coding == TiffCoding::packBits ? PackBits(row.data(), row.size()) : row);
    }
  }
  return strip;
}

// Takes the file so far (header and strips), the picture's description and the strips' offsets
// and byte counts; gives the file its directory (arrays too long for their entry before it) and
// the header's pointer to it.
inline void TiffDirectory(Bytes& b, const TiffSpec& s, uint32_t perStrip,
                          const std::vector<uint32_t>& offsets,
                          const std::vector<uint32_t>& counts) {
  auto longArray = [&](const std::vector<uint32_t>& v, int bytesEach) {
    const uint32_t at = uint32_t(b.size());
    for (uint32_t x : v) bytesEach == 2 ? Le16(b, x) : Le32(b, x);
    return at;
  };
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  std::vector<Entry> entries;
  auto add = [&](uint16_t tag, uint16_t type, const std::vector<uint32_t>& v) {
    const int each = type == 3 ? 2 : 4;
    if (v.size() * each <= 4) {
      uint32_t value = 0;
      for (size_t i = 0; i < v.size(); ++i) value |= v[i] << (16 * i);
      entries.push_back({tag, type, uint32_t(v.size()), each == 4 ? v[0] : value});
    } else {
      entries.push_back({tag, type, uint32_t(v.size()), longArray(v, each)});
    }
  };
  add(256, 4, {s.width});
  add(257, 4, {s.height});
  add(258, 3, std::vector<uint32_t>(size_t(s.samples), uint32_t(s.bitsPerSample)));
  add(259, 3, {uint32_t(s.coding)});
  add(262, 3, {uint32_t(s.photometric)});
  add(273, 4, offsets);
  add(277, 3, {uint32_t(s.samples)});
  add(278, 4, {perStrip});
  add(279, 4, counts);
  add(284, 3, {1});
  if (s.photometric == 3) {  // a grey ramp of 2^bits entries per channel
    std::vector<uint32_t> map;
    const uint32_t n = 1u << s.bitsPerSample;
    for (int c = 0; c < 3; ++c)
      for (uint32_t i = 0; i < n; ++i) map.push_back(n > 1 ? i * 65535 / (n - 1) : 0);
    add(320, 3, map);
  }
  if (s.samples == 4 || s.samples == 2) add(338, 3, {2});  // unassociated alpha
  if (s.floating) add(339, 3, std::vector<uint32_t>(size_t(s.samples), 3));
  if (b.size() % 2) b.push_back(0);
  const uint32_t ifd = uint32_t(b.size());
  b[4] = uint8_t(ifd);
  b[5] = uint8_t(ifd >> 8);
  b[6] = uint8_t(ifd >> 16);
  b[7] = uint8_t(ifd >> 24);
  Le16(b, uint32_t(entries.size()));
  for (const Entry& e : entries) {
    Le16(b, e.tag);
    Le16(b, e.type);
    Le32(b, e.count);
    Le32(b, e.value);
  }
  Le32(b, 0);
}

// A little-endian TIFF of one picture. Without `fill` every sample is 0.
inline Bytes Tiff(const TiffSpec& s, const RowFill& fill = {}) {
  const uint64_t rowBytes = (uint64_t(s.width) * s.bitsPerSample * s.samples + 7) / 8;
  const uint32_t perStrip = s.rowsPerStrip ? s.rowsPerStrip : s.height;
  Bytes b = {'I', 'I', 42, 0, 0, 0, 0, 0};
  std::vector<uint32_t> offsets, counts;
  Bytes row(rowBytes);
  for (uint32_t y0 = 0; y0 < s.height; y0 += perStrip) {
    const Bytes strip = TiffStrip(s, fill, y0, std::min(perStrip, s.height - y0), row);
    offsets.push_back(uint32_t(b.size()));
    counts.push_back(uint32_t(strip.size()));
    Put(b, strip);
    if (b.size() % 2) b.push_back(0);
  }
  TiffDirectory(b, s, perStrip, offsets, counts);
  return b;
}

// ---------------------------------------------------------------------------------------------
// GIF

// One frame of `width` x `height` palette indices (index(x, y) < 2^bits; all 0 without it) at
// the screen's top left, coded with LZW as encoders do: codes widen with the table, a clear code
// when it is full. The screen is the frame's size unless given.
inline Bytes Gif(uint16_t width, uint16_t height, int bits,
                 const std::function<int(uint32_t x, uint32_t y)>& index = {}, uint16_t screenW = 0,
                 uint16_t screenH = 0) {
  Bytes b;
  Put(b, "GIF89a");
  Le16(b, screenW ? screenW : width);
  Le16(b, screenH ? screenH : height);
  b.insert(b.end(), {uint8_t(0x80 | (bits - 1)), 0, 0});
  for (int i = 0; i < (1 << bits); ++i) {
    const uint8_t v = uint8_t(255 * i / ((1 << bits) - 1));
    b.insert(b.end(), {v, v, v});
  }
  b.push_back(0x2C);
  Le16(b, 0);
  Le16(b, 0);
  Le16(b, width);
  Le16(b, height);
  b.push_back(0);
  const int minCode = std::max(2, bits);
  b.push_back(uint8_t(minCode));
  const uint32_t clear = 1u << minCode, end = clear + 1;
  // Least significant bit first.
  Bytes data;
  uint32_t acc = 0;
  int nacc = 0;
  int codeBits = minCode + 1;
  auto putCode = [&](uint32_t code) {
    acc |= code << nacc;
    nacc += codeBits;
    while (nacc >= 8) {
      data.push_back(uint8_t(acc));
      acc >>= 8;
      nacc -= 8;
    }
  };
  // The code for a prefix code followed by a pixel, 0 for none yet.
  std::vector<uint16_t> table(size_t(4096) << bits, 0);
  uint32_t next = end + 1;
  putCode(clear);
  int64_t prefix = -1;
  const uint64_t total = uint64_t(width) * height;
  for (uint64_t i = 0; i < total; ++i) {
    const int k = index ? index(uint32_t(i % width), uint32_t(i / width)) : 0;
    if (prefix < 0) {
      prefix = k;
      continue;
    }
    uint16_t& entry = table[(size_t(prefix) << bits) + size_t(k)];
    if (entry != 0) {
      prefix = entry;
      continue;
    }
    putCode(uint32_t(prefix));
    if (next < 4096) {
      entry = uint16_t(next++);
      if (next > (1u << codeBits) && codeBits < 12) ++codeBits;
    } else {
      putCode(clear);
      std::fill(table.begin(), table.end(), 0);
      next = end + 1;
      codeBits = minCode + 1;
    }
    prefix = k;
  }
  if (prefix >= 0) putCode(uint32_t(prefix));
  putCode(end);
  if (nacc > 0) data.push_back(uint8_t(acc));
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    b.push_back(uint8_t(n));
    b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

// ---------------------------------------------------------------------------------------------
// WebP, icons, the text formats

// A lossless WebP of one opaque black colour: every prefix code has a single symbol, so the
// pixels take no bits at all.
inline Bytes WebpFlat(uint32_t width, uint32_t height) {
  Bytes bits;
  uint64_t acc = 0;
  int n = 0;
  auto put = [&](uint32_t v, int len) {  // least significant bit first
    acc |= uint64_t(v) << n;
    n += len;
    while (n >= 8) {
      bits.push_back(uint8_t(acc));
      acc >>= 8;
      n -= 8;
    }
  };
  put(0x2F, 8);
  put(width - 1, 14);
  put(height - 1, 14);
  put(0, 1);                              // no alpha
  put(0, 3);                              // version
  put(0, 1);                              // no transform
  put(0, 1);                              // no colour cache
  put(0, 1);                              // one group of prefix codes
  for (int code = 0; code < 5; ++code) {  // green, red, blue, alpha, distance
    put(1, 1);                            // simple code
    put(0, 1);                            // one symbol
    put(1, 1);                            // of 8 bits
    put(code == 3 ? 255 : 0, 8);
  }
  if (n > 0) bits.push_back(uint8_t(acc));
  Bytes b;
  Put(b, "RIFF");
  Le32(b, uint32_t(4 + 8 + bits.size() + bits.size() % 2));
  Put(b, "WEBPVP8L");
  Le32(b, uint32_t(bits.size()));
  Put(b, bits);
  if (bits.size() % 2) b.push_back(0);
  return b;
}

// An icon (or cursor) file of one entry holding the PNG as it stands.
inline Bytes IconOfPng(const Bytes& png, bool cursor = false) {
  Bytes b;
  Le16(b, 0);
  Le16(b, cursor ? 2 : 1);
  Le16(b, 1);
  b.insert(b.end(), {0, 0, 0, 0});  // 256 x 256, no palette
  Le16(b, 1);
  Le16(b, 32);
  Le32(b, uint32_t(png.size()));
  Le32(b, 22);
  Put(b, png);
  return b;
}

// A Truevision grey picture, run-length coded: every run of 128 pixels in two bytes.
inline Bytes TgaFlat(uint16_t width, uint16_t height) {
  Bytes b = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Le16(b, width);
  Le16(b, height);
  b.insert(b.end(), {8, 0x20});
  for (uint64_t left = uint64_t(width) * height; left > 0;) {
    const uint32_t run = uint32_t(std::min<uint64_t>(128, left));
    b.push_back(uint8_t(0x80 | (run - 1)));
    b.push_back(0x80);
    left -= run;
  }
  return b;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Svg(uint32_t width, uint32_t height) {
  return Text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
              "\" height=\"" + std::to_string(height) +
              "\"><rect width=\"100%\" height=\"100%\" fill=\"#345\"/></svg>\n");
}

// ---------------------------------------------------------------------------------------------
// JPEG streams made by hand

// Grey (or, with `colour`, 4:2:0 YCbCr) JPEG frame header and tables: every Huffman table has a
// single one-bit code (DC difference 0; end of block), so "00" codes a flat block.
inline Bytes JpegHead(uint32_t width, uint32_t height, int sof, bool colour) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
  b.insert(b.end(), 64, 1);  // quantisation table of ones
  const int comps = colour ? 3 : 1;
  b.insert(b.end(), {0xFF, uint8_t(sof)});
  Be16(b, uint32_t(8 + 3 * comps));
  b.push_back(8);
  Be16(b, height);
  Be16(b, width);
  b.push_back(uint8_t(comps));
  for (int c = 0; c < comps; ++c)
    b.insert(b.end(), {uint8_t(c + 1), uint8_t(colour && c == 0 ? 0x22 : 0x11), 0});
  const bool arithmetic = sof >= 0xC9;
  for (uint8_t tableClass : {0x00, 0x10}) {
    if (arithmetic) break;
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x14, tableClass, 1});
    b.insert(b.end(), 15, 0);
    b.push_back(tableClass == 0x10 && sof == 0xC2 ? 0xE0
                                                  : 0x00);  // progressive AC: run of 2^14 blocks
  }
  return b;
}

// Start of a scan of the given components (1-based) with spectral band and approximation.
inline void JpegScan(Bytes& b, const std::vector<int>& comps, int ss, int se, int ah, int al) {
  b.insert(b.end(), {0xFF, 0xDA});
  Be16(b, uint32_t(6 + 2 * comps.size()));
  b.push_back(uint8_t(comps.size()));
  for (int c : comps) b.insert(b.end(), {uint8_t(c), 0x00});
  b.insert(b.end(), {uint8_t(ss), uint8_t(se), uint8_t((ah << 4) | al)});
}

// A flat baseline grey picture, whole: two bits a block.
inline Bytes JpegFlat(uint32_t width, uint32_t height) {
  Bytes b = JpegHead(width, height, 0xC0, false);
  JpegScan(b, {1}, 0, 63, 0, 0);
  const uint64_t blocks = uint64_t((width + 7) / 8) * ((height + 7) / 8);
  b.insert(b.end(), size_t((blocks * 2 + 7) / 8), 0);
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// An arithmetic-coded 4:2:0 picture whose scan is `dataBytes` zero bytes.
inline Bytes JpegArithmeticZeros(uint32_t width, uint32_t height, size_t dataBytes) {
  Bytes b = JpegHead(width, height, 0xC9, true);
  JpegScan(b, {1, 2, 3}, 0, 63, 0, 0);
  b.insert(b.end(), dataBytes, 0);
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// A flat progressive grey picture: its DC scan (a bit a block), then `acScans` scans over the
// whole band, each of runs of end-of-block codes (15 bits for 16,384 blocks); after the first
// they refine a bit at a time, so each must look at every coefficient of every block again.
inline Bytes JpegProgressiveRuns(uint32_t width, uint32_t height, int acScans) {
  Bytes b = JpegHead(width, height, 0xC2, false);
  const uint64_t blocks = uint64_t((width + 7) / 8) * ((height + 7) / 8);
  JpegScan(b, {1}, 0, 0, 0, 0);
  b.insert(b.end(), size_t((blocks + 7) / 8), 0);
  for (int s = 0; s < acScans; ++s) {
    const int al = std::max(0, 13 - s), ah = s == 0 ? 0 : std::max(0, 14 - s);
    JpegScan(b, {1}, 1, 63, s == 0 ? 0 : std::max(ah, 1), s == 0 ? 13 : std::max(al, 0));
    MsbBits bits;
    for (uint64_t left = blocks; left > 0; left -= std::min<uint64_t>(left, 16384)) {
      bits.Put(0, 1);   // the one code: a run of 2^14 blocks and the extra bits' count
      bits.Put(0, 14);  // no extra
    }
    Put(b, bits.Done());
  }
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// ---------------------------------------------------------------------------------------------
// Real pictures

// A page of text as a 1-bit scanner gives it at `dpi` (1 black): lines of 10-point glyphs made of
// stems, bars, bowls and diagonals, words and paragraphs, edges roughened by a pixel as a scan's
// are and a speck of dirt here and there. fill(y, row) as RowFill.
class ScannedPage {
 public:
  ScannedPage(uint32_t width, uint32_t height, int dpi)
      : m_w(width), m_h(height), m_s(dpi / 1200.0) {}
  uint32_t Width() const { return m_w; }
  uint32_t Height() const { return m_h; }

  void operator()(uint32_t y, uint8_t* row) const {
    const int margin = int(1200 * m_s), pitch = int(200 * m_s), body = int(140 * m_s);
    auto set = [&](int64_t x) {
      if (x >= 0 && x < int64_t(m_w)) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    };
    const int64_t line = (int64_t(y) - margin) / pitch, inLine = (int64_t(y) - margin) % pitch;
    if (int64_t(y) >= margin && y < m_h - margin && inLine < body && line % 23 != 22) {
      const double gy = double(inLine) / body;  // 0 at the top of the glyph cell, 1 at its foot
      int64_t x = margin;
      uint32_t word = uint32_t(line * 7919 + 17);
      const int64_t right = int64_t(m_w) - margin - int64_t(80 * m_s) * (line % 23 == 21 ? 30 : 1);
      while (x < right) {
        word = word * 1103515245u + 12345u;
        const int letters = 2 + int((word >> 16) % 8);
        for (int i = 0; i < letters && x < right; ++i) {
          const int letter = int(((word >> 8) + uint32_t(i) * 2654435761u) % 26);
          const int cw = int((60 + (letter * 37) % 40) * m_s);
          Glyph(letter, gy, x, cw, set, y);
          x += cw + int(12 * m_s);
        }
        x += int(50 * m_s);
      }
    }
    // Dirt: a speck of a few pixels about once in 2,000 rows per 10,000 columns.
    for (uint32_t k = 0; k < m_w / 10000 + 1; ++k) {
      const uint32_t h = Hash(y / 4, k);
      if (h % 500 == 0) {
        const int64_t sx = int64_t(Hash(k, y / 4) % m_w);
        for (int d = 0; d < 3; ++d) set(sx + d);
      }
    }
  }

 private:
  static uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0xC2B2AE3Du;
    return h ^ (h >> 13);
  }
  // One row (gy across the cell's height) of a letter's strokes in the cell [x, x + cw).
  template <class Set>
  void Glyph(int letter, double gy, int64_t x, int cw, const Set& set, uint32_t y) const {
    const double stroke = 11 * m_s;
    auto span = [&](double a, double b) {
      // Edges move by a pixel from row to row, as a scanner's do.
      const int64_t a0 = int64_t(a) - int64_t(Hash(y, uint32_t(a)) % 2);
      const int64_t b0 = int64_t(b) + int64_t(Hash(uint32_t(b), y) % 2);
      for (int64_t p = a0; p <= b0; ++p) set(p);
    };
    const double top = (letter % 3 == 0) ? 0.0 : 0.3;  // ascenders on a third of the letters
    if (gy < top) return;
    const double h = 1.0 - top, t = (gy - top) / h;
    if (letter % 2 == 0) span(x, x + stroke);                          // left stem
    if (letter % 5 == 1) span(x + cw - stroke, x + cw);                // right stem
    if (letter % 4 == 2 && std::abs(t - 0.5) < 0.08) span(x, x + cw);  // bar
    if (letter % 3 == 1) {                                             // bowl
      const double r = cw / 2.0, cy = 0.5, dy = (t - cy) * h * 140 * m_s;
      const double outer = r * r - dy * dy, inner = (r - stroke) * (r - stroke) - dy * dy;
      if (outer > 0) {
        const double xo = std::sqrt(outer), xi = inner > 0 ? std::sqrt(inner) : 0;
        if (inner > 0) {
          span(x + r - xo, x + r - xi);
          span(x + r + xi, x + r + xo);
        } else {
          span(x + r - xo, x + r + xo);
        }
      }
    }
    if (letter % 7 == 3) {  // diagonal
      const double c = x + t * (cw - stroke);
      span(c, c + stroke * 1.3);
    }
  }

  uint32_t m_w, m_h;
  double m_s;
};

}  // namespace testpic
