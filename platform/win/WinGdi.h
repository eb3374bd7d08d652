// Drawing vocabulary: pen styles, raster operations, background modes and device-capability
// indexes. The numeric values are the ones stored in settings and passed between modules.
#pragma once

#include <cstdint>

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Brush styles.
constexpr unsigned BS_SOLID = 0;
constexpr unsigned BS_NULL = 1;
constexpr unsigned BS_HOLLOW = BS_NULL;

// Mix modes for SetROP2.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// GetDeviceCaps indexes.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Fonts: what a font asks for. Height in pixels: positive for the character cell (the line's
// height), negative for the characters alone, 0 for the device's default size; width the
// characters' average width (0: as the height gives it); weight 100 to 900 (0: normal).
constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  wchar_t lfFaceName[LF_FACESIZE];
};
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr unsigned ANSI_CHARSET = 0;
constexpr unsigned DEFAULT_CHARSET = 1;
constexpr unsigned OUT_DEFAULT_PRECIS = 0;
constexpr unsigned CLIP_DEFAULT_PRECIS = 0;
constexpr unsigned DEFAULT_QUALITY = 0;
constexpr unsigned DRAFT_QUALITY = 1;
constexpr unsigned PROOF_QUALITY = 2;
constexpr unsigned DEFAULT_PITCH = 0;
constexpr unsigned FIXED_PITCH = 1;
constexpr unsigned VARIABLE_PITCH = 2;
constexpr unsigned FF_DONTCARE = 0x00;
constexpr unsigned FF_ROMAN = 0x10;
constexpr unsigned FF_SWISS = 0x20;
constexpr unsigned FF_MODERN = 0x30;
constexpr unsigned FF_SCRIPT = 0x40;
constexpr unsigned FF_DECORATIVE = 0x50;

// Raster operation for block transfers.
constexpr unsigned SRCCOPY = 0x00CC0020u;

// SetPixel's failure value.
constexpr unsigned CLR_INVALID = 0xFFFFFFFFu;
