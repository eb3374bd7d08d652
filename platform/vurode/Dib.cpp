/*
 * Pixel memory comes from the heap below 4 MB and otherwise from an anonymous mapping aligned to 2
 * MB and advised for huge pages. FreePictureMemory must get the same byte count as the allocation
 * so it takes the same path and unmaps the same size. CDib keeps its pixels blue first and bottom
 * row first, and At turns a top-based y into that order. ReadFile hands the decoder a target that
 * sizes m_bits and returns its rows, so pixels are decoded straight into place.
 */
#include "platform/vurode/Dib.h"

#include <cstdint>
#include <memory>

#include <sys/mman.h>

#include "platform/vurode/ImageFile.h"

namespace {

// Blocks from 4 MB up are mapped apart, aligned to the 2 MB of a huge page.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMappedFrom = size_t(4) << 20;

// Rounds up to whole huge pages, so 5 MB becomes 6 MB.
size_t MappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocatePictureMemory(size_t bytes) {
  if (bytes < kMappedFrom) return ::operator new(bytes);
  const size_t size = MappedSize(bytes);
  // One extra huge page is mapped so that an aligned block of size bytes always lies inside the
  // mapping.
  void* raw =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  // Keep the aligned part, give back what lies before and after it.
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  // The tail is whatever lies past aligned + size. If start sits 0.5 MB past a boundary, 1.5 MB
  // goes before and 0.5 MB after; if start is already aligned, a whole 2 MB goes after.
  const size_t after = start + size + kHugePage - (aligned + size);
  if (after > 0) ::munmap(reinterpret_cast<void*>(aligned + size), after);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreePictureMemory(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kMappedFrom) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, MappedSize(bytes));
}

CDib::CDib() : m_width(0), m_height(0), m_refs(0) {}

CDib::~CDib() = default;

BOOL CDib::ReadFile(const CString& path, ImageFileError* why) {
  // The old picture goes first, so two are never held at once.
  m_width = m_height = 0;
  // Swapping with an empty vector gives the memory back, which clear() would keep.
  decltype(m_bits)().swap(m_bits);
  // Rows bottom first, blue first: the picture's top row is the last in memory.
  const PixelTarget target = [this](int w, int h) {
    m_bits.resize(size_t(w) * size_t(h));
    m_width = w;
    m_height = h;
    // The first row handed out is the last one in memory, with a negative stride, so a decoder
    // writing top row first fills the buffer from its end backwards.
    return PixelRows{reinterpret_cast<uint8_t*>(m_bits.data() + size_t(h - 1) * size_t(w)),
                     -ptrdiff_t(w) * 4, true};
  };
  if (!DecodeImageFileInto(path.ToFileName(), target, why)) {
    m_width = m_height = 0;
    // A failed decode may already have sized the buffer, so it is emptied again.
    decltype(m_bits)().swap(m_bits);
    return FALSE;
  }
  return TRUE;
}

BOOL CDib::Create(int width, int height) {
  // The limits are checked in int64_t before the product is used as a size.
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      int64_t(width) * height > kMaxImagePixels)
    return FALSE;
  m_width = width;
  m_height = height;
  m_bits.assign(size_t(width) * height, DibPixel{0, 0, 0, 255});
  return TRUE;
}

CDib* CDib::DDBToDIB(const CBitmap* bitmap) {
  if (!bitmap) return nullptr;
  auto dib = std::make_unique<CDib>();
  if (!dib->Create(bitmap->GetWidth(), bitmap->GetHeight())) return nullptr;
  for (int y = 0; y < dib->m_height; ++y)
    for (int x = 0; x < dib->m_width; ++x) {
      const COLORREF c = bitmap->GetPixel(x, y);
      dib->At(x, y) = DibPixel{GetBValue(c), GetGValue(c), GetRValue(c), 255};
    }
  return dib.release();
}

void CDib::Assign(int width, int height, const std::vector<uint8_t>& rgba) {
  m_width = width;
  m_height = height;
  m_bits.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* s = &rgba[(size_t(y) * width + x) * 4];
      // The source is RGBA with the top row first; At flips y and the bytes are stored blue first.
      At(x, y) = DibPixel{s[2], s[1], s[0], s[3]};
    }
  }
}

COLORREF CDib::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFFFFFFFFu;
  const DibPixel& p = At(x, y);
  return RGB(p.red, p.green, p.blue);
}

void CDib::SetPixel(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  At(x, y) = DibPixel{GetBValue(color), GetGValue(color), GetRValue(color), 255};
}

void CDib::Display(CDC* dc, CPoint topLeft, CSize size) const {
  if (!dc || m_width == 0 || size.cx <= 0 || size.cy <= 0) return;
  // Nearest source pixel for every target pixel.
  for (int ty = 0; ty < size.cy; ++ty) {
    // Nearest row: 100 rows drawn into 50 map target row 10 to source row 20. The int64_t product
    // keeps large sizes from overflowing.
    const int sy = static_cast<int>(int64_t(ty) * m_height / size.cy);
    for (int tx = 0; tx < size.cx; ++tx) {
      const int sx = static_cast<int>(int64_t(tx) * m_width / size.cx);
      const DibPixel& p = At(sx, sy);
      if (p.alpha == 0) continue;
      dc->SetPixel(topLeft.x + tx, topLeft.y + ty, RGB(p.red, p.green, p.blue));
    }
  }
}

int CDib::Release() {
  const int left = --m_refs;
  // At zero the object is deleted, so only the returned count may be used after this.
  if (left == 0) delete this;
  return left;
}

BOOL CEnBitmap::LoadImage(const CString& path, COLORREF background) {
  if (!ReadFile(path)) return FALSE;
  const int br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
  for (DibPixel& p : m_bits) {
    const int a = p.alpha;
    // Blends over the background and rounds to nearest: a = 128, red 255 over a background red of
    // 0 gives (32640 + 127) / 255 = 128.
    p.red = static_cast<BYTE>((p.red * a + br * (255 - a) + 127) / 255);
    p.green = static_cast<BYTE>((p.green * a + bg * (255 - a) + 127) / 255);
    p.blue = static_cast<BYTE>((p.blue * a + bb * (255 - a) + 127) / 255);
    p.alpha = 255;
  }
  return TRUE;
}
