// Picture files through Qt's image readers (GIF, TIFF, WebP, icons, the portable bitmaps, XPM,
// XBM, Truevision and wireless bitmaps), offered to the bitmap classes as their further decoder.
// Only raster formats are read, told by the file's content (its name only where the content
// names no format): a drawing in a vector format is refused as not a picture, and a picture
// larger than its bytes can honestly hold before any pixel is made.
#pragma once

#include "platform/vurode/ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::qtwin {

// Decodes the file's bytes into the target's rows (see ImageFileDecoder). False with `why` set
// when Qt reads no raster picture from them, or the picture is beyond what they can hold.
bool QtDecodeImageBytes(const uint8_t* data, size_t size, const std::string& name,
                        const PixelTarget& target, ImageFileError* why);

// Installs QtDecodeImageBytes as the bitmap classes' further decoder for its lifetime and puts
// the previous one back afterwards.
class CQtImageDecoderScope {
 public:
  CQtImageDecoderScope() : m_previous(SetImageFileDecoder(&QtDecodeImageBytes)) {}
  ~CQtImageDecoderScope() { SetImageFileDecoder(m_previous); }
  CQtImageDecoderScope(const CQtImageDecoderScope&) = delete;
  CQtImageDecoderScope& operator=(const CQtImageDecoderScope&) = delete;

 private:
  ImageFileDecoder m_previous;
};

}  // namespace velmora::qtwin
