// JPEG files encoded by the library for the picture tests and the fuzz seeds: a w x h picture
// whose rows a callback fills, grey or RGB, baseline or progressive, Huffman- or
// arithmetic-coded. Header only; the user links the JPEG library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace testjpeg {

struct Options {
  bool grey = false;
  bool progressive = false;
  bool arithmetic = false;
  bool optimize = false;  // optimised Huffman tables (not with arithmetic coding)
  int quality = 0;        // 0: the library's default
};

// fill(y, row) writes row y: w pixels of 1 (grey) or 3 (RGB) bytes.
inline std::vector<uint8_t> Encode(int w, int h, const Options& o,
                                   const std::function<void(int y, uint8_t* row)>& fill) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = o.grey ? 1 : 3;
  c.in_color_space = o.grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  if (o.quality > 0) jpeg_set_quality(&c, o.quality, TRUE);
  c.optimize_coding = o.optimize && !o.arithmetic;
  c.arith_code = o.arithmetic;
  if (o.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(w) * c.input_components);
  while (c.next_scanline < c.image_height) {
    fill(int(c.next_scanline), row.data());
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(mem, mem + size);
  std::free(mem);
  return bytes;
}

}  // namespace testjpeg
