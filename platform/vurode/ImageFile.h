// Picture file decoding for the bitmap classes: BMP (uncompressed, 1 to 32 bits), PNG through
// libpng and JPEG through libjpeg. The format is told by the file's content, not its name.
// Other formats (GIF, TIFF) come from a decoder the program installs (the toolkit's readers),
// so this layer stays free of the toolkit.
//
// Every decoder asks PictureFitsItsBytes before it makes a pixel: a picture may be no larger
// than its file's bytes can honestly stand for, so a file of a few bytes cannot make the
// program take gigabytes or seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, top row first
};

// Limits that keep a hostile header from asking for absurd memory.
inline constexpr int kMaxImageSide = 32768;
inline constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

// Why a picture was not read.
enum class ImageFileError {
  none,
  unreadable,     // the file could not be opened or read (or is not a regular file)
  unknownFormat,  // not a picture of a format we (or the installed decoder) read
  damaged,        // a known format, but cut short or inconsistent
  tooLarge,       // beyond kMaxImageSide or kMaxImagePixels, or more than its bytes can hold
  notRaster,      // a drawing in a vector format (SVG and the like), not a picture
};

// What a picture's file codes, which sets how much picture its bytes can stand for.
enum class PictureData {
  bilevel,   // one bit a pixel (run-length, facsimile, deflate or LZW coded, or plain)
  lossless,  // more than one bit a pixel, coded without loss (deflate, LZW, run lengths, plain)
  dct,       // blocks of cosine coefficients (JPEG)
};

// Whether a width x height picture of that data may be decoded from a file of fileBytes bytes.
// What it costs is the bytes made for it: the program's copy (4 bytes a pixel) and what the
// decoder makes beside it (decoderBytes: its own picture, the samples it inflates, the
// coefficients it keeps). Allowed when that is at most 48 MB whatever the file (a 4000 x 3000
// photo, an A4 page at 300 dpi), or at most 256 bytes for each byte of the file (64 pixels a
// byte, far beyond a photo's coding); and, for one bit a pixel, when the file holds a byte for
// every 12 pixels of the picture's width and height: scans and line work cost bytes by the
// length of their edges, which grows with the side, not the area (an A4 page of text at 1200
// dpi is some 350 KB in group 4 facsimile coding, 140 million pixels).
bool PictureFitsItsBytes(PictureData data, int64_t width, int64_t height, uint64_t fileBytes,
                         uint64_t decoderBytes = 0);

// Where a decoder puts the pixels: the caller's own rows of 4 bytes a pixel, so a picture is
// held once. Red first (RGBA) or blue first (BGRA, the device-independent order); `step` is
// the distance in bytes from a row to the one below it (negative for rows kept bottom first).
struct PixelRows {
  uint8_t* top = nullptr;
  ptrdiff_t step = 0;
  bool blueFirst = false;
  uint8_t* Row(int64_t y) const { return top + step * y; }
};
// Called once a picture's size is known and allowed; returns where its rows go (a null `top`
// refuses the picture). It may throw std::bad_alloc, which refuses the picture as too large.
using PixelTarget = std::function<PixelRows(int width, int height)>;

// False (and `out` untouched) when the file cannot be read or is not a picture we decode;
// `why` (may be null) then says which.
bool DecodeImageFile(const std::string& path, DecodedImage& out, ImageFileError* why = nullptr);
bool DecodeImageBytes(const uint8_t* data, size_t size, DecodedImage& out, ImageFileError* why = nullptr);
// The same into the caller's rows; on failure the rows handed out may hold part of a picture.
bool DecodeImageFileInto(const std::string& path, const PixelTarget& target,
                         ImageFileError* why = nullptr);
bool DecodeImageBytesInto(const uint8_t* data, size_t size, const PixelTarget& target,
                          ImageFileError* why = nullptr);

// A further decoder, asked when the built-in ones do not recognise a file: the file's bytes and
// its name (a hint for formats without a signature). It must ask PictureFitsItsBytes before it
// makes pixels, write only through `target`, and on failure say why.
using ImageFileDecoder = bool (*)(const uint8_t* data, size_t size, const std::string& name,
                                  const PixelTarget& target, ImageFileError* why);
// Installs the decoder (null removes it); returns the one installed before.
ImageFileDecoder SetImageFileDecoder(ImageFileDecoder decoder);
