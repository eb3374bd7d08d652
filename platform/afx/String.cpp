/*
 * A wide-character string held as a single pointer: null when empty, otherwise pointing into a
 * heap block that starts with a Header of length and capacity and continues with the characters
 * and a terminator. Prepare sizes the block and SetLength records the length; Assign and Append,
 * built on them, back the constructors, operators, trimming and formatting. Format rewrites the
 * callers' format conventions before calling the C library. The conversions map UTF-8, UTF-16 and
 * file-name bytes to wide characters and back; file names keep undecodable bytes as U+DC80 to
 * U+DCFF so they round-trip.
 */
#include "platform/afx/String.h"

#include "platform/afx/Exception.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <vector>

struct CString::Header {
  int nLength;
  int nCapacity;  // characters, not counting the terminator
};

namespace {

// The header's size rounded up to whole characters. With 4-byte int and 4-byte wchar_t it is (8 +
// 3) / 4 = 2; with 2-byte wchar_t it is (8 + 1) / 2 = 4.
constexpr size_t kHeaderChars = (sizeof(int) * 2 + sizeof(wchar_t) - 1) / sizeof(wchar_t);
static_assert(sizeof(CString) == sizeof(void*), "a string is one pointer to its data");

// Lengths above INT_MAX / 2 throw a memory exception, so every length and Prepare's growth fit in
// an int.
int CheckedLength(size_t n) {
  if (n > static_cast<size_t>(INT_MAX / 2)) AfxThrowMemoryException();
  return static_cast<int>(n);
}

bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

constexpr wchar_t kReplacement = 0xFFFD;

}  // namespace

// The header sits kHeaderChars characters before the data; an empty string has none.
CString::Header* CString::GetHeader() const noexcept {
  return m_pszData ? reinterpret_cast<Header*>(m_pszData - kHeaderChars) : nullptr;
}

// Returns a buffer of capacity at least nLength in which the first nKeep characters survive a
// reallocation. The stored length is left for SetLength. A request for 0 with no buffer returns
// null, so callers write nothing in that case. A failed allocation throws a memory exception and
// leaves the string untouched.
wchar_t* CString::Prepare(int nLength, int nKeep) {
  Header* h = GetHeader();
  if (h && h->nCapacity >= nLength) return m_pszData;
  if (nLength == 0) return m_pszData;
  int nCap = nLength;
  // Only a regrowth gets half again as slack: capacity 10 grown to 12 becomes 18. The first
  // allocation is exact, and lengths of INT_MAX / 4 or more get no slack, so the sum stays in an
  // int.
  if (h && nLength < INT_MAX / 4) nCap = nLength + nLength / 2;  // amortise repeated appends
  wchar_t* block;
  try {
    block = static_cast<wchar_t*>(
        ::operator new((kHeaderChars + static_cast<size_t>(nCap) + 1) * sizeof(wchar_t)));
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();
  }
  auto* nh = reinterpret_cast<Header*>(block);
  nh->nLength = 0;
  nh->nCapacity = nCap;
  wchar_t* data = block + kHeaderChars;
  // The old block is freed only after the kept characters are copied out of it.
  if (h && nKeep > 0) std::wmemcpy(data, m_pszData, static_cast<size_t>(nKeep));
  if (h) ::operator delete(reinterpret_cast<wchar_t*>(h));
  m_pszData = data;
  return data;
}

// Needs a capacity of at least nLength, which callers get from Prepare; with no buffer nothing is
// stored and the length stays 0.
void CString::SetLength(int nLength) noexcept {
  if (!m_pszData) return;
  GetHeader()->nLength = nLength;
  m_pszData[nLength] = 0;
}

void CString::Assign(const wchar_t* pch, int nLength) {
  // A length of 0 or less empties the string and frees its buffer.
  if (nLength <= 0) { Empty(); return; }
  const Header* h = GetHeader();
  // Prepare may free the block pch points into. A part of this string is therefore copied into a
  // separate string first and then moved in.
  if (h && pch >= m_pszData && pch <= m_pszData + h->nLength) {  // assigning a part of ourselves
    CString copy(pch, nLength);
    *this = std::move(copy);
    return;
  }
  std::wmemcpy(Prepare(nLength, 0), pch, static_cast<size_t>(nLength));
  SetLength(nLength);
}

void CString::Append(const wchar_t* pch, int nLength) {
  if (nLength <= 0) return;
  const int nOld = GetLength();
  // Checked before any memory is touched, so a sum above INT_MAX / 2 throws and leaves the string
  // unchanged.
  const int nNew = CheckedLength(static_cast<size_t>(nOld) + static_cast<size_t>(nLength));
  const Header* h = GetHeader();
  // Prepare may move the buffer, so a part of this string is copied first: "ab" appended to itself
  // copies "ab" and gives "abab".
  if (h && pch >= m_pszData && pch <= m_pszData + h->nLength) {  // appending a part of ourselves
    CString copy(pch, nLength);
    Append(copy.m_pszData, nLength);
    return;
  }
  std::wmemcpy(Prepare(nNew, nOld) + nOld, pch, static_cast<size_t>(nLength));
  SetLength(nNew);
}

// An empty source leaves this string with no buffer.
CString::CString(const CString& s) { Assign(s.m_pszData, s.GetLength()); }

CString::CString(const wchar_t* psz) {
  if (psz) Assign(psz, CheckedLength(std::wcslen(psz)));
}

CString::CString(const wchar_t* pch, int nLength) {
  if (nLength < 0) AfxThrowInvalidArgException();
  if (nLength > 0 && !pch) AfxThrowInvalidArgException();
  Assign(pch, nLength);
}

CString::CString(wchar_t ch, int nRepeat) {
  // A count of 0 or less gives the empty string.
  if (nRepeat <= 0) return;
  std::wmemset(Prepare(nRepeat, 0), ch, static_cast<size_t>(nRepeat));
  SetLength(nRepeat);
}

CString::~CString() { Empty(); }

CString& CString::operator=(const CString& s) {
  if (this != &s) Assign(s.m_pszData, s.GetLength());
  return *this;
}

// The source hands over its block and is left empty; no characters are copied.
CString& CString::operator=(CString&& s) noexcept {
  if (this != &s) {
    Empty();
    m_pszData = s.m_pszData;
    s.m_pszData = nullptr;
  }
  return *this;
}

CString& CString::operator=(const wchar_t* psz) {
  if (!psz) { Empty(); return *this; }
  Assign(psz, CheckedLength(std::wcslen(psz)));
  return *this;
}

CString& CString::operator=(wchar_t ch) {
  Assign(&ch, 1);
  return *this;
}

CString& CString::operator+=(const wchar_t* psz) {
  if (psz) Append(psz, CheckedLength(std::wcslen(psz)));
  return *this;
}

int CString::GetLength() const noexcept { return m_pszData ? GetHeader()->nLength : 0; }

// Frees from the header's start, which is where Prepare allocated.
void CString::Empty() noexcept {
  if (m_pszData) ::operator delete(reinterpret_cast<wchar_t*>(GetHeader()));
  m_pszData = nullptr;
}

wchar_t CString::GetAt(int i) const {
  // Indexes outside 0 to length − 1 throw, so an empty string rejects every index.
  if (i < 0 || i >= GetLength()) AfxThrowInvalidArgException();
  return m_pszData[i];
}

void CString::SetAt(int i, wchar_t ch) {
  if (i < 0 || i >= GetLength()) AfxThrowInvalidArgException();
  m_pszData[i] = ch;
}

// The count is clamped: Left(-3) is empty, and Left(99) of "abc" is "abc".
CString CString::Left(int nCount) const {
  const int n = GetLength();
  if (nCount < 0) nCount = 0;
  return CString(GetString(), nCount < n ? nCount : n);
}

CString CString::Right(int nCount) const {
  const int n = GetLength();
  if (nCount < 0) nCount = 0;
  if (nCount > n) nCount = n;
  return CString(GetString() + (n - nCount), nCount);
}

CString CString::Mid(int iFirst) const { return Mid(iFirst, INT_MAX); }

// Start and count are clamped to the string: for "hello", Mid(3, 10) gives "lo" and Mid(7) gives
// an empty string.
CString CString::Mid(int iFirst, int nCount) const {
  const int n = GetLength();
  if (iFirst < 0) iFirst = 0;
  if (nCount < 0) nCount = 0;
  if (iFirst > n) iFirst = n;
  if (nCount > n - iFirst) nCount = n - iFirst;
  return CString(GetString() + iFirst, nCount);
}

int CString::Find(wchar_t ch, int iStart) const noexcept {
  const int n = GetLength();
  // A start outside the string gives -1, as does a missing character.
  if (iStart < 0 || iStart >= n) return -1;
  for (int i = iStart; i < n; ++i)
    if (m_pszData[i] == ch) return i;
  return -1;
}

int CString::Find(const wchar_t* pszSub, int iStart) const noexcept {
  const int n = GetLength();
  // iStart may equal the length, which searches only the terminator; an empty pszSub matches at
  // iStart.
  if (!pszSub || iStart < 0 || iStart > n) return -1;
  const wchar_t* hit = std::wcsstr(GetString() + iStart, pszSub);
  return hit ? static_cast<int>(hit - GetString()) : -1;
}

int CString::ReverseFind(wchar_t ch) const noexcept {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_pszData[i] == ch) return i;
  return -1;
}

// Converts in place, one character at a time, with the C library's current locale; the length
// never changes.
CString& CString::MakeUpper() {
  for (int i = 0, n = GetLength(); i < n; ++i)
    m_pszData[i] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(m_pszData[i])));
  return *this;
}

CString& CString::MakeLower() {
  for (int i = 0, n = GetLength(); i < n; ++i)
    m_pszData[i] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(m_pszData[i])));
  return *this;
}

int CString::Compare(const wchar_t* psz) const noexcept {
  // A null argument compares as the empty string, and the sign follows wcscmp.
  return std::wcscmp(GetString(), psz ? psz : L"");
}

int CString::CompareNoCase(const wchar_t* psz) const noexcept {
  const wchar_t* a = GetString();
  const wchar_t* b = psz ? psz : L"";
  for (;; ++a, ++b) {
    const wint_t ca = std::towlower(static_cast<wint_t>(*a));
    const wint_t cb = std::towlower(static_cast<wint_t>(*b));
    // Answers only -1, 0 or 1. The loop ends at the first difference after towlower, or when both
    // reach the terminator together; a shorter prefix compares less because its 0 is below any
    // other character.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int CString::Replace(wchar_t chOld, wchar_t chNew) {
  int count = 0;
  for (int i = 0, n = GetLength(); i < n; ++i)
    if (m_pszData[i] == chOld) { m_pszData[i] = chNew; ++count; }
  return count;
}

// Non-overlapping matches are replaced from left to right: replacing "aa" with "b" in "aaa" gives
// "ba" and returns 1. A null pszNew deletes each match, and with no match the string is left
// untouched.
int CString::Replace(const wchar_t* pszOld, const wchar_t* pszNew) {
  if (!pszOld || !*pszOld || IsEmpty()) return 0;
  const size_t nOld = std::wcslen(pszOld);
  const int nNew = pszNew ? CheckedLength(std::wcslen(pszNew)) : 0;
  CString out;
  int count = 0;
  const wchar_t* p = GetString();
  while (const wchar_t* hit = std::wcsstr(p, pszOld)) {
    out.Append(p, static_cast<int>(hit - p));
    out.Append(pszNew, nNew);
    p = hit + nOld;
    ++count;
  }
  if (count == 0) return 0;
  out += p;
  *this = std::move(out);
  return count;
}

int CString::Remove(wchar_t ch) {
  const int n = GetLength();
  int w = 0;
  for (int r = 0; r < n; ++r)
    if (m_pszData[r] != ch) m_pszData[w++] = m_pszData[r];
  // Removing every character frees the buffer instead of keeping an empty one.
  if (w == 0) Empty(); else SetLength(w);
  return n - w;
}

namespace {

template <class Pred>
int LeadingCount(const wchar_t* p, int n, Pred pred) {
  int i = 0;
  while (i < n && pred(p[i])) ++i;
  return i;
}

template <class Pred>
int TrailingCount(const wchar_t* p, int n, Pred pred) {
  int i = 0;
  while (i < n && pred(p[n - 1 - i])) ++i;
  return i;
}

// A zero character never matches, since wcschr would find the set's own terminator; a null set
// matches nothing.
bool InSet(const wchar_t* set, wchar_t c) { return set && c != 0 && std::wcschr(set, c); }

}  // namespace

CString& CString::TrimLeft() {
  const int k = LeadingCount(GetString(), GetLength(), IsSpace);
  // Assigning a tail of this string's own buffer takes Assign's copy path.
  if (k) Assign(GetString() + k, GetLength() - k);
  return *this;
}
CString& CString::TrimLeft(wchar_t chTarget) {
  const int k = LeadingCount(GetString(), GetLength(), [=](wchar_t c) { return c == chTarget; });
  if (k) Assign(GetString() + k, GetLength() - k);
  return *this;
}
CString& CString::TrimLeft(const wchar_t* pszTargets) {
  const int k = LeadingCount(GetString(), GetLength(), [=](wchar_t c) { return InSet(pszTargets, c); });
  if (k) Assign(GetString() + k, GetLength() - k);
  return *this;
}
CString& CString::TrimRight() {
  const int k = TrailingCount(GetString(), GetLength(), IsSpace);
  if (k) Assign(GetString(), GetLength() - k);
  return *this;
}
CString& CString::TrimRight(wchar_t chTarget) {
  const int k = TrailingCount(GetString(), GetLength(), [=](wchar_t c) { return c == chTarget; });
  if (k) Assign(GetString(), GetLength() - k);
  return *this;
}
CString& CString::TrimRight(const wchar_t* pszTargets) {
  const int k = TrailingCount(GetString(), GetLength(), [=](wchar_t c) { return InSet(pszTargets, c); });
  if (k) Assign(GetString(), GetLength() - k);
  return *this;
}

void CString::Format(const wchar_t* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  // The argument list is ended on both paths, including when FormatV throws.
  try {
    FormatV(pszFormat, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

namespace {

// Rewrites the wide-format conventions of the callers into the C library's: there %s and %c are
// narrow and %ls/%lc wide, here %s/%c are wide and %S/%C narrow; %I64 is a 64-bit length.
std::wstring TranslateFormat(const wchar_t* f) {
  std::wstring out;
  while (*f) {
    if (*f != L'%') { out += *f++; continue; }
    out += *f++;
    // %% is copied as it is and takes no argument.
    if (*f == L'%') { out += *f++; continue; }
    while (*f && std::wcschr(L"-+ #0", *f)) out += *f++;
    while (*f && (std::iswdigit(static_cast<wint_t>(*f)) || *f == L'*' || *f == L'.')) out += *f++;
    bool hasLength = false;
    // I64 becomes ll, so "%I64d" turns into "%lld". I32 is dropped because int is the default. %hs
    // and %hc lose the h and stay narrow as %s and %c.
    if (f[0] == L'I' && f[1] == L'6' && f[2] == L'4') { out += L"ll"; f += 3; hasLength = true; }
    else if (f[0] == L'I' && f[1] == L'3' && f[2] == L'2') { f += 3; hasLength = true; }
    else if (*f == L'h' && (f[1] == L's' || f[1] == L'c')) { ++f; out += *f++; continue; }
    while (*f && std::wcschr(L"hlLqjzt", *f)) { out += *f++; hasLength = true; }
    // A format that ends inside a specification stops here, with the partial specification already
    // copied.
    if (!*f) break;
    const wchar_t conv = *f++;
    // Without a length modifier, %s and %c get an l, so "%-5s" becomes "%-5ls". %S and %C become
    // the C library's narrow %s and %c. "%ls" passes unchanged because its l set hasLength.
    if (!hasLength && (conv == L's' || conv == L'c')) { out += L'l'; out += conv; }
    else if (conv == L'S') out += L's';
    else if (conv == L'C') out += L'c';
    else out += conv;
  }
  return out;
}

}  // namespace

void CString::FormatV(const wchar_t* pszFormat, va_list args) {
  if (!pszFormat) AfxThrowInvalidArgException();
  const std::wstring fmt = TranslateFormat(pszFormat);
  // Starts at 256 characters and grows fourfold, 256, 1024 and onward up to 1 << 24, which is the
  // last size tried before throwing.
  std::vector<wchar_t> buf(256);
  // vswprintf answers -1 for a buffer too small: grow it, up to a sane size.
  for (;;) {
    va_list copy;
    // Each attempt formats from its own copy, because vswprintf consumes the arguments it reads.
    va_copy(copy, args);
    // Cleared so that the errno checked below comes from this call.
    errno = 0;
    const int n = std::vswprintf(buf.data(), buf.size(), fmt.c_str(), copy);
    const int err = errno;
    va_end(copy);
    // n excludes the terminator, so exactly the formatted characters are kept.
    if (n >= 0) { Assign(buf.data(), n); return; }
    // A narrow argument the C library cannot convert (it converts in the "C" locale).
    if (err == EILSEQ || buf.size() >= (size_t{1} << 24)) AfxThrowInvalidArgException();
    buf.resize(buf.size() * 4);
  }
}

// Each operator copies its left side and appends the right.
CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, const wchar_t* b) { CString r(a); r += b; return r; }
CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, wchar_t b) { CString r(a); r += b; return r; }
CString operator+(wchar_t a, const CString& b) { CString r(a); r += b; return r; }

// --- Unicode conversions. Malformed input becomes U+FFFD; nothing is dropped silently.

CString CString::FromUtf8(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    int extra;
    char32_t cp;
    char32_t minimum;
    // A byte below 0x80 is a character on its own.
    if (c < 0x80) { out += static_cast<wchar_t>(c); ++i; continue; }
    // The lead byte gives the number of continuation bytes and the smallest code point that number
    // may encode. Any other byte, a stray continuation byte included, becomes one U+FFFD.
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; minimum = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; minimum = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; minimum = 0x10000; }
    else { out += kReplacement; ++i; continue; }
    size_t j = 1;
    // Continuation bytes are taken until the expected count, the end of input, or a byte that is
    // not 10xxxxxx.
    for (; j <= static_cast<size_t>(extra) && i + j < n && (p[i + j] & 0xC0) == 0x80; ++j)
      cp = (cp << 6) | (p[i + j] & 0x3F);
    // A short sequence, an overlong form, a value past U+10FFFF or a surrogate becomes one U+FFFD
    // covering the bytes read. E2 82 followed by 'A' stops at j = 2, yields U+FFFD and resumes at
    // 'A'. C0 80 decodes to 0, which is below 0x80, and yields one U+FFFD.
    if (j != static_cast<size_t>(extra) + 1 || cp < minimum || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += kReplacement;
      i += j;  // skip the lead byte and the continuation bytes that belonged to it
      continue;
    }
    out += static_cast<wchar_t>(cp);
    i += j;
  }
  return CString(out.data(), CheckedLength(out.size()));
}

// Decodes like FromUtf8, but each byte that does not start a valid sequence becomes 0xDC00 plus
// the byte, which lands in U+DC80 to U+DCFF since such bytes are 0x80 or more. Only that one byte
// is consumed: E2 82 41 gives U+DCE2, then U+DC82 (a continuation byte has no class), then 'A'.
CString CString::FromFileName(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = p[i];
    if (c < 0x80) {
      out += static_cast<wchar_t>(c);
      ++i;
      continue;
    }
    const int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    char32_t cp = extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    size_t j = 1;
    for (; extra > 0 && j <= size_t(extra) && i + j < n && (p[i + j] & 0xC0) == 0x80; ++j)
      cp = (cp << 6) | (p[i + j] & 0x3F);
    const char32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (extra < 0 || j != size_t(extra) + 1 || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += static_cast<wchar_t>(0xDC00 + c);  // this byte alone; the next starts afresh
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(cp);
    i += j;
  }
  return CString(out.data(), CheckedLength(out.size()));
}

std::string CString::ToFileName() const {
  const int n = GetLength();
  std::string out;
  out.reserve(static_cast<size_t>(n));
  // Splits the string at runs of escape characters. Ordinary text is encoded as UTF-8, and each
  // escape is written back as the single byte it holds, so FromFileName followed by ToFileName
  // reproduces the original bytes. Any U+DC80 to U+DCFF takes the byte path, whatever its origin.
  for (int start = 0; start < n;) {
    int end = start;
    while (end < n && !(m_pszData[end] >= 0xDC80 && m_pszData[end] <= 0xDCFF)) ++end;
    out += CString(m_pszData + start, end - start).ToUtf8();
    for (; end < n && m_pszData[end] >= 0xDC80 && m_pszData[end] <= 0xDCFF; ++end)
      out += static_cast<char>(m_pszData[end] - 0xDC00);
    start = end;
  }
  return out;
}

std::string CString::ToUtf8() const {
  std::string out;
  const int n = GetLength();
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto cp = static_cast<char32_t>(m_pszData[i]);
    // Surrogates and values past U+10FFFF are written as U+FFFD, so every character below gets a
    // well-formed encoding.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // For example, U+00E9 takes two bytes: 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Unpaired surrogates pass through unchanged both ways, so wide text read from a file is written
// back byte for byte.
CString CString::FromUtf16(const char16_t* p, size_t n) {
  // A null pointer is accepted only for an empty input.
  if (n > 0 && !p) AfxThrowInvalidArgException();
  std::wstring out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const char16_t u = p[i];
    // Only a high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600. Any other code unit, a lone surrogate included, is kept as it is.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      out += static_cast<wchar_t>(0x10000 + ((char32_t(u) - 0xD800) << 10) + (p[i + 1] - 0xDC00));
      ++i;
    } else {
      out += static_cast<wchar_t>(u);
    }
  }
  return CString(out.data(), CheckedLength(out.size()));
}

std::u16string CString::ToUtf16() const {
  std::u16string out;
  const int n = GetLength();
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto cp = static_cast<char32_t>(m_pszData[i]);
    // Values past U+10FFFF become U+FFFD, while lone surrogates below 0x10000 pass through,
    // matching FromUtf16.
    if (cp > 0x10FFFF) cp = kReplacement;
    // 0x1F600 minus 0x10000 is 0xF600, which splits into D800 + 0x3D = D83D and DC00 + 0x200 =
    // DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}
