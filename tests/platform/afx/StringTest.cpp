/*
 * Unit tests for the wide-character CString, covering its size and default state, copies and
 * self-aliasing, clamped substrings, searching, trimming, replacing and case, printf-style
 * formatting, index checks that throw CInvalidArgException, and conversion to and from UTF-8,
 * UTF-16 and system file-name bytes. Each TEST builds its own strings, so the tests share no state
 * and can run in any order.
 */
#include "platform/afx/Afx.h"

#include <gtest/gtest.h>

#include <string>

TEST(CString, IsOnePointerAndEmptyByDefault) {
  // The static_assert fails the build, not a test run, if CString ever grows beyond a single
  // pointer.
  static_assert(sizeof(CString) == sizeof(void*));
  CString s;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetLength(), 0);
  // Even an empty string converts to a pointer at a terminating zero, so callers can pass it to C
  // string functions without a null check.
  EXPECT_STREQ(static_cast<const wchar_t*>(s), L"");
}

TEST(CString, CopiesAreIndependent) {
  CString a(L"layer");
  CString b = a;
  // After this write, a must still read "layer": a copy never shares characters that a later write
  // could change.
  b.SetAt(0, L'L');
  EXPECT_EQ(a, L"layer");
  EXPECT_EQ(b, L"Layer");
  CString& same = a;  // through a reference, so compilers let it be
  a = same;           // self-assignment keeps the text
  EXPECT_EQ(a, L"layer");
  // a += a reads its own buffer while it grows; the doubled result shows the source is read before
  // it is overwritten.
  a += a;  // appending itself
  EXPECT_EQ(a, L"layerlayer");
  // Mid(2, 3) of "layerlayer" takes 3 characters from index 2, giving "yer", and assigning that
  // substring back over its own source keeps it.
  a = a.Mid(2, 3);
  EXPECT_EQ(a, L"yer");
  CString moved = std::move(a);
  EXPECT_EQ(moved, L"yer");
}

TEST(CString, SubstringsClampLikeTheCallersExpect) {
  const CString s(L"abcdef");
  // Out-of-range arguments clamp instead of failing: Left(-1) is empty, Mid(5, 10) keeps only the
  // one character left ("f"), Mid(9) is empty, and Mid(-3, 2) starts from index 0, giving "ab".
  struct { CString got; const wchar_t* want; } cases[] = {
      {s.Left(2), L"ab"},   {s.Left(99), L"abcdef"}, {s.Left(-1), L""},
      {s.Right(2), L"ef"},  {s.Right(99), L"abcdef"}, {s.Mid(4), L"ef"},
      {s.Mid(1, 3), L"bcd"}, {s.Mid(5, 10), L"f"},  {s.Mid(9), L""}, {s.Mid(-3, 2), L"ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CString, FindAndReverseFind) {
  // Index map: '.' sits at 3, 11 and 16 and "part" at 12; a start index is inclusive, and a start
  // past the end (99) returns -1.
  const CString path(L"dir.v1/name.part.vlm");
  EXPECT_EQ(path.Find(L'.'), 3);
  EXPECT_EQ(path.Find(L'.', 4), 11);
  EXPECT_EQ(path.Find(L"part"), 12);
  EXPECT_EQ(path.Find(L"part", 13), -1);
  EXPECT_EQ(path.Find(L'q'), -1);
  EXPECT_EQ(path.Find(L'd', 99), -1);
  EXPECT_EQ(path.ReverseFind(L'.'), 16);
  EXPECT_EQ(path.ReverseFind(L'#'), -1);
}

TEST(CString, CaseCompareReplaceTrim) {
  CString s(L"  &File &Open\t ");
  // Remove returns how many characters it took out, here the two '&'.
  EXPECT_EQ(s.Remove(L'&'), 2);
  s.TrimLeft();
  s.TrimRight();
  EXPECT_EQ(s, L"File Open");
  // Case changes run on temporary copies, so s keeps its mixed case for the comparisons below.
  EXPECT_EQ(CString(s).MakeUpper(), L"FILE OPEN");
  EXPECT_EQ(CString(s).MakeLower(), L"file open");
  EXPECT_EQ(s.CompareNoCase(L"FILE open"), 0);
  // Compare is ordinal: a string that is a prefix of another sorts before it, and the longer one
  // sorts after.
  EXPECT_LT(s.Compare(L"File Opens"), 0);
  EXPECT_GT(s.Compare(L"File Ope"), 0);
  EXPECT_TRUE(CString(L"a") < CString(L"b"));
  EXPECT_TRUE(L"b" > CString(L"a"));
  EXPECT_EQ(s.Replace(L"Open", L"Close"), 1);
  EXPECT_EQ(s, L"File Close");
  // "File Close" holds two 'e' characters, one in each word, so the count is 2.
  EXPECT_EQ(s.Replace(L'e', L'E'), 2);
  // An empty search string matches nothing and reports 0, rather than inserting "x" everywhere.
  EXPECT_EQ(s.Replace(L"", L"x"), 0);
  CString dots(L"..a..");
  dots.TrimLeft(L'.');
  // TrimRight with a set removes any trailing character found in that set, whatever order they
  // come in.
  dots.TrimRight(L"x.");
  EXPECT_EQ(dots, L"a");
  EXPECT_EQ(CString(L"ab") + L'c' + CString(L"d") + L"e", L"abcde");
}

TEST(CString, FormatUsesWideConventions) {
  CString s;
  // Wide conventions: %s takes a wchar_t string, %S a narrow char string, %c a wide character and
  // %I64d a 64-bit value (1 << 40 = 1099511627776); %5.2f pads 3.14159 to " 3.14".
  s.Format(L"%s=%d %S %c|%5.2f|%I64d", L"name", -7, "narrow", L'w', 3.14159, 1LL << 40);
  EXPECT_EQ(s, L"name=-7 narrow w| 3.14|1099511627776");
  std::wstring big(5000, L'x');
  // 5000 characters plus '!' must come back whole, so Format has no small fixed output limit; a
  // length of 5001 shows nothing was cut.
  s.Format(L"%s!", big.c_str());
  EXPECT_EQ(s.GetLength(), 5001);
  // A narrow %S argument holding bytes above 0x7F is refused with CInvalidArgException instead of
  // producing text.
  EXPECT_THROW(s.Format(L"%S", "\xc3\xa9"), CInvalidArgException);
}

TEST(CString, IndexOutsideThrows) {
  CString s(L"ab");
  EXPECT_EQ(s.GetAt(1), L'b');
  // Valid indices run from 0 to GetLength() - 1, so index 2 and index -1 both throw; SetAt checks
  // bounds the same way.
  EXPECT_THROW(s.GetAt(2), CInvalidArgException);
  EXPECT_THROW(s.GetAt(-1), CInvalidArgException);
  EXPECT_THROW(s.SetAt(2, L'x'), CInvalidArgException);
}

TEST(CString, Utf8RoundTripAndMalformedInput) {
  const CString text(L"Gr\u00fc\u00dfe \u4e2d\u6587 \U0001F600");
  const std::string utf8 = text.ToUtf8();
  EXPECT_EQ(utf8, "Gr\xc3\xbc\xc3\x9f" "e \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80");
  EXPECT_EQ(CString::FromUtf8(utf8), text);
  // Stray continuation, truncated sequence, overlong form, encoded surrogate: one U+FFFD each.
  EXPECT_EQ(CString::FromUtf8("a\x80" "b\xe4\xb8" "c\xc0\xaf" "d\xed\xa0\x80"),
            L"a\uFFFDb\uFFFDc\uFFFDd\uFFFD");
}

// File names are the system's bytes: whatever they hold comes back unchanged, and names that
// are UTF-8 read as UTF-8.
TEST(CString, FileNamesPassThroughAsTheirBytes) {
  // Each entry pairs raw name bytes with whether they are well-formed UTF-8.
  const std::pair<std::string, bool> names[] = {
      {"plain.vlm", true},
      {"Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80.vlm", true},
      {"caf\xe9.vlm", false},  // Latin-1
      {"a\x80" "b\xe4\xb8" "c\xc0\xaf" "d\xed\xa0\x80" "e\xff", false},  // each kind of broken sequence
      {"\xe4\xb8", false},  // cut short at the end
  };
  for (const auto& [bytes, utf8] : names) {
    const CString name = CString::FromFileName(bytes);
    // The round trip must give back the exact bytes, whether or not they are valid UTF-8.
    EXPECT_EQ(name.ToFileName(), bytes);
    if (utf8) {
      EXPECT_EQ(name, CString::FromUtf8(bytes));
    }
  }
  // A byte that is not valid UTF-8 becomes the code unit 0xDC00 plus that byte (0xE9 gives
  // 0xDCE9), which is how ToFileName recovers it.
  EXPECT_EQ(CString::FromFileName("caf\xe9"), CString(L"caf\xDCE9"));
}

TEST(CString, Utf16RoundTripKeepsLoneSurrogates) {
  const CString text(L"x\U0001F600y");
  const std::u16string u = text.ToUtf16();
  // U+1F600 is written as the surrogate pair 0xD83D 0xDE00.
  EXPECT_EQ(u, (std::u16string{u'x', 0xD83D, 0xDE00, u'y'}));
  EXPECT_EQ(CString::FromUtf16(u), text);
  const std::u16string lone{0xDC00, u'a', 0xD800};
  // A trailing surrogate at the start and a leading one at the end both survive the round trip
  // unchanged instead of being replaced.
  EXPECT_EQ(CString::FromUtf16(lone).ToUtf16(), lone);
}
