// Stored strings are read in pieces as the file gives them: text split between pieces converts
// as it would whole, a bound refuses a long string before its text, and a length the data does
// not back ends at the end of the data.
#include <gtest/gtest.h>

#include <string>

#include "platform/afx/Afx.h"
#include "support/ArchiveBytes.h"

namespace {

using archive_bytes::Bytes;
using archive_bytes::Cat;
using archive_bytes::Le32;

// The narrow form with a 32-bit length, then the bytes.
Bytes Narrow(const std::string& text) {
  Bytes b = {0xFF, 0xFF, 0xFF};
  b = Cat({b, Le32(uint32_t(text.size()))});
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

CString ReadOne(const Bytes& bytes) {
  CString s;
  archive_bytes::Load(bytes, [&](CArchive& ar) { ar >> s; });
  return s;
}

int Cause(const Bytes& bytes, DWORD bound) {
  try {
    archive_bytes::Load(bytes, [&](CArchive& ar) {
      CString s;
      AfxReadBoundedString(ar, s, bound);
    });
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return CArchiveException::none;
}

// A memory file that claims more bytes than it gives, as a file cut short while it is read does.
class ShortFile : public CMemFile {
 public:
  using CMemFile::CMemFile;
  ULONGLONG GetLength() const override { return 1ull << 40; }
};

constexpr size_t kPiece = 64 * 1024;  // bytes the reader takes at a time

}  // namespace

TEST(ArchiveString, CharactersSplitBetweenPiecesReadAsWhole) {
  // Wide: a surrogate pair whose high half ends the first piece; text on both sides.
  std::wstring wide(kPiece / 2 - 1, L'a');
  wide += L'\U0001F600';
  wide += L"tail";
  EXPECT_EQ(ReadOne(archive_bytes::Store([&](CArchive& ar) { ar << CString(wide.c_str()); })),
            CString(wide.c_str()));

  // Narrow: a three-byte character, a four-byte one and a broken sequence across the boundary,
  // each read as one conversion of the whole text reads it.
  for (const std::string& across : {std::string("\xE6\xB3\xA8"), std::string("\xF0\x9F\x98\x80"),
                                    std::string("\xE6\xB3" "A"), std::string("\x80\x80")}) {
    for (size_t before = 1; before < across.size(); ++before) {
      std::string text(kPiece - before, 'x');
      text += across;
      text += "end";
      EXPECT_EQ(ReadOne(Narrow(text)), CString::FromUtf8(text)) << "split after " << before;
    }
  }
}

TEST(ArchiveString, ABoundRefusesBeforeTheTextAndALengthNotBackedEndsAtTheData) {
  const Bytes eleven = archive_bytes::Store([](CArchive& ar) { ar << CString(L"elevenchars"); });
  EXPECT_EQ(Cause(eleven, 11), CArchiveException::none);
  EXPECT_EQ(Cause(eleven, 10), CArchiveException::genericException);
  // 2^30 units claimed, a little text present: refused when the bytes run out.
  Bytes claim = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF};
  claim = Cat({claim, Le32(1u << 30)});
  claim.resize(claim.size() + 3 * kPiece + 10, 'a');
  ShortFile file(claim.data(), UINT(claim.size()));
  CArchive ar(&file, CArchive::load);
  CString s(L"kept");
  try {
    ar >> s;
    ADD_FAILURE() << "a string longer than its data loaded";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
  }
  EXPECT_EQ(s, L"kept");
}

TEST(ArchiveString, WritingRefusesWhatReadingWouldRefuse) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  EXPECT_THROW(AfxWriteBoundedString(ar, CString(L"\U0001F600\U0001F600"), 3), CArchiveException);
  ar.Flush();
  EXPECT_EQ(file.GetLength(), 0u);
  AfxWriteBoundedString(ar, CString(L"\U0001F600\U0001F600"), 4);
  ar.Close();
  EXPECT_GT(file.GetLength(), 0u);
}
