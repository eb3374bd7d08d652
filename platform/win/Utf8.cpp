/*
 * Converts between wide strings and UTF-8 one code unit at a time, so any name read from the file
 * system can be written back byte for byte. FromUtf8 keeps every byte that does not begin a valid
 * sequence as U+DC00 plus that byte, and ToUtf8 turns U+DC80..U+DCFF back into those single bytes.
 */
#include "platform/win/Utf8.h"

std::string velmora::win::ToUtf8(const std::wstring& wide, bool slashes) {
  std::string out;
  for (wchar_t wc : wide) {
    auto c = static_cast<char32_t>(slashes && wc == L'\\' ? L'/' : wc);
    if (c >= 0xDC80 && c <= 0xDCFF) {
      // A byte FromUtf8 kept goes back as itself.
      out += static_cast<char>(c - 0xDC00);
      continue;
    }
    // Other surrogates and values beyond U+10FFFF have no UTF-8 form and become U+FFFD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // U+10000 gives F0 90 80 80: the top bits go into the lead byte, then three groups of six.
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring velmora::win::FromUtf8(const char* s) {
  std::wstring out;
  const auto* p = reinterpret_cast<const unsigned char*>(s ? s : "");
  while (*p) {
    const unsigned c = *p;
    // Counts continuation bytes from the lead byte's high bits: 0xC3 shifted right by 5 is 6, so
    // one follows; stray continuation bytes get -1.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = extra >= 0;
    for (int i = 1; ok && i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i] & 0x3F);
    }
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    // Earlier versions wrote a kept byte as the three-byte form of its stand-in: read as that.
    const bool keptByte = ok && extra == 2 && cp >= 0xDC80 && cp <= 0xDCFF;
    // Overlong forms are rejected: C0 80 decodes to 0, below the 0x80 a two-byte form needs.
    if (ok && extra > 0 && !keptByte && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      // Only the lead byte is kept and scanning resumes after it, so each byte of a broken
      // sequence is kept on its own.
      out += static_cast<wchar_t>(0xDC00 | c);
      ++p;
      continue;
    }
    out += static_cast<wchar_t>(cp);
    p += extra + 1;
  }
  return out;
}
