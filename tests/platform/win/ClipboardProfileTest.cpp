// Global memory, the clipboard over the backend, and private profile files.
#include "platform/win/Clipboard.h"
#include "platform/win/GlobalMem.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "platform/win/Utf8.h"
#include "support/FakeWindowBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Lock counts, growth and refusal as the tests expect them. Growing a moveable block returns the
// same handle with its contents kept. The grown tail reads zero even though the realloc passes no
// GMEM_ZEROINIT. A freed handle then fails every call.
TEST(GlobalMem, BlocksAreZeroedGrowKeepingContentsAndRefuseBadHandles) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 8u);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0);
  std::memcpy(p, "abcdefgh", 8);
  // One lock followed by one unlock brings the count back to zero, and that unlock returns false.
  EXPECT_FALSE(GlobalUnlock(h));
  // The block grows past 4096 bytes but keeps its handle, so `p` must be fetched again with a
  // fresh lock.
  ASSERT_EQ(GlobalReAlloc(h, 4096 + 8, GMEM_MOVEABLE), h);
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "abcdefgh", 8), 0);
  EXPECT_EQ(p[4096], 0);
  GlobalUnlock(h);
  // A free that succeeds returns null. The free of the same handle below returns the handle
  // itself, which marks the failure.
  EXPECT_EQ(GlobalFree(h), nullptr);
  // A freed or made-up handle is refused everywhere.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalReAlloc(h, 1, 0), nullptr);
  // A request of 2^40 bytes is refused with null rather than attempted.
  EXPECT_EQ(GlobalAlloc(0, size_t{1} << 40), nullptr);
  // A zero-byte block still locks to a non-null pointer.
  HGLOBAL empty = GlobalAlloc(0, 0);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalFree(empty);
}

namespace {
// Window procedure that answers every message with 0; the window record needs one to act as
// clipboard owner.
LRESULT Quiet(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Copies `bytes` into a new zeroed moveable block and returns it unlocked. The caller owns it
// until SetClipboardData takes it.
HGLOBAL Block(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GHND, bytes.size());
  std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// Sizes the string by GlobalSize rather than by a terminator, so embedded zero bytes such as the
// `\x00` in the test data survive.
std::string Bytes(HANDLE h) {
  const auto* p = static_cast<const char*>(GlobalLock(h));
  std::string s(p, GlobalSize(h));
  GlobalUnlock(h);
  return s;
}
}  // namespace

// Registered formats, the rule that the clipboard must be open, one opener at a time, ownership
// passing to the clipboard, and losing the owner.
TEST(Clipboard, PrivateFormatRoundTripOwnerAndOpenRules) {
  FakeWindowBackend backend;
  HWND w = velmora::win::CreateWindowRecord(&Quiet, nullptr, 0, RECT{}, L"", L"VelmoraMainFrame");
  const UINT fmt = RegisterClipboardFormatW(L"Velmora Drawing");
  // Registered formats take numbers from 0xC000 up; the same name gives the same number and
  // another name gives another.
  EXPECT_GE(fmt, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(L"Velmora Drawing"), fmt);
  EXPECT_NE(RegisterClipboardFormatW(L"Other"), fmt);
  // An empty name registers nothing and gives 0.
  EXPECT_EQ(RegisterClipboardFormatW(L""), 0u);
  wchar_t name[8];
  // A buffer of 8 holds 7 characters plus the terminator: "Velmora Drawing" is cut to "Velmora"
  // and the count returned is 7.
  EXPECT_EQ(GetClipboardFormatNameW(fmt, name, 8), 7);
  EXPECT_STREQ(name, L"Velmora");

  // Nothing works on a closed clipboard.
  HGLOBAL h = Block(std::string("\x01\x02\x00\x03", 4));
  // While the clipboard is closed, setting fails and `h` stays with the caller until the
  // successful set below.
  EXPECT_EQ(SetClipboardData(fmt, h), nullptr);
  EXPECT_EQ(GetClipboardData(fmt), nullptr);
  EXPECT_FALSE(EmptyClipboard());

  ASSERT_TRUE(OpenClipboard(w));
  // The same window cannot open it a second time while it is still open.
  EXPECT_FALSE(OpenClipboard(w));  // once at a time
  ASSERT_TRUE(EmptyClipboard());
  // The call returns the handle it took; from here on the test must not free `h`.
  ASSERT_EQ(SetClipboardData(fmt, h), h);  // the clipboard owns it now
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), w);
  EXPECT_TRUE(IsClipboardFormatAvailable(fmt));
  // Under its own name, never as text.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));

  // A null window may open the clipboard for reading.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(fmt);
  ASSERT_NE(got, nullptr);
  // All four bytes come back, including the zero byte, because Bytes sizes by the block.
  EXPECT_EQ(Bytes(got), std::string("\x01\x02\x00\x03", 4));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  CloseClipboard();

  // Another program taking the clipboard leaves it without our owner.
  velmora::win::ClipboardOwnerLost();
  // Only the owner is cleared; this test makes no check on the data.
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  velmora::win::ReleaseWindowRecord(w);
}

// The limit is passed per call. A stored 100-byte item fails under a 99-byte limit and passes
// under 100, so the limit is inclusive.
TEST(Clipboard, OversizedDataIsRefusedOnReading) {
  // The size limit is the backend's answer to GetClipboardBytes; the headless one honours it.
  velmora::win::HeadlessBackend b;
  const std::vector<BYTE> data(100, 7);
  ASSERT_TRUE(b.SetClipboardBytes(0xC001, L"Velmora Drawing", data.data(), data.size()));
  std::vector<BYTE> out;
  // On refusal `out` is left empty rather than holding a partial copy.
  EXPECT_FALSE(b.GetClipboardBytes(0xC001, L"Velmora Drawing", out, 99));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(b.GetClipboardBytes(0xC001, L"Velmora Drawing", out, 100));
  EXPECT_EQ(out, data);
}

namespace {
// Scratch folder named by process id and test name. It is wiped before use so leftovers from an
// earlier run with the same pid cannot leak in, and wiped again on destruction.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("velmora-profile-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  // Converts the path through FromUtf8 so the wide profile API gets the same bytes back when it
  // opens the file.
  std::wstring File(const char* name) const { return velmora::win::FromUtf8((path / name).c_str()); }
};

std::wstring Read(LPCWSTR sec, LPCWSTR key, const std::wstring& file, LPCWSTR def = L"<none>") {
  wchar_t buf[64];
  GetPrivateProfileStringW(sec, key, def, buf, 64, file.c_str());
  return buf;
}
}  // namespace

TEST(Profile, WritesReadBackAndDeleteByKeyAndSection) {
  TempDir dir;
  // Writing creates the missing `sub/folder` parents.
  const std::wstring f = dir.File("sub/folder/app.ini");  // folders are created
  ASSERT_TRUE(WritePrivateProfileStringW(L"Recent File List", L"File1", L"/home/u/a b.vlm", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"Recent File List", L"File2", L"/home/u/\u00e9t\u00e9.vlm", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"Settings", L"Minutes", L"15", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"Settings", L"Minutes", L"20", f.c_str()));  // replaces
  EXPECT_EQ(Read(L"Recent File List", L"File1", f), L"/home/u/a b.vlm");
  // Section and key names match whatever their case; the non-ASCII value comes back whole.
  EXPECT_EQ(Read(L"recent file list", L"FILE2", f), L"/home/u/\u00e9t\u00e9.vlm");  // names ignore case
  EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"Minutes", 5, f.c_str()), 20u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"Missing", 5, f.c_str()), 5u);
  // A value that is not a number gives the default, here -1 read back as UINT.
  EXPECT_EQ(GetPrivateProfileIntW(L"Recent File List", L"File1", -1, f.c_str()), static_cast<UINT>(-1));
  // Truncation keeps the terminator.
  wchar_t small[4];
  // A size of 2 leaves room for one character and the terminator, so 1 is returned and "20" reads
  // as "2".
  EXPECT_EQ(GetPrivateProfileStringW(L"Settings", L"Minutes", L"", small, 2, f.c_str()), 1u);
  EXPECT_STREQ(small, L"2");

  // A null value deletes only that key.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Recent File List", L"File1", nullptr, f.c_str()));
  EXPECT_EQ(Read(L"Recent File List", L"File1", f), L"<none>");
  EXPECT_NE(Read(L"Recent File List", L"File2", f), L"<none>");
  ASSERT_TRUE(WritePrivateProfileStringW(L"Recent File List", nullptr, nullptr, f.c_str()));
  EXPECT_EQ(Read(L"Recent File List", L"File2", f), L"<none>");
  EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"Minutes", 5, f.c_str()), 20u);
  // A value with a line break would become a line of its own: refused.
  EXPECT_FALSE(WritePrivateProfileStringW(L"Settings", L"Bad", L"a\n[Injected]", f.c_str()));
  // The refused write left no `[Injected]` section behind.
  EXPECT_EQ(Read(L"Injected", L"x", f), L"<none>");
}

namespace {
// Function-local static that gathers every message text the handler sees across calls; each test
// clears it before use.
std::vector<std::wstring>& ProfileBoxes() {
  static std::vector<std::wstring> boxes;
  return boxes;
}
// Stands in for the message box: records the text and answers IDOK without showing anything.
int RecordProfileBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
  ProfileBoxes().push_back(text);
  return IDOK;
}
std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// No settings file the program writes comes near 1 MB: a larger one is kept aside, the user is
// told once, and the settings are saved again from nothing.
TEST(Profile, AnOversizedFileIsKeptAsideOnceSaidAndSavingGoesOn) {
  // Content is "[S]\nk=v\n" followed by 2^20+1 semicolons, 1048585 bytes in all, just over the 1
  // MB limit while still holding a valid key.
  TempDir dir;
  const std::wstring f = dir.File("big.ini");
  const std::string big = "[S]\nk=v\n" + std::string((1 << 20) + 1, ';');
  std::ofstream(dir.path / "big.ini", std::ios::binary) << big;
  ProfileBoxes().clear();
  const MessageBoxHandler previous = velmora::win::SetMessageBoxHandler(&RecordProfileBox);
  // Even the valid `k=v` is not read from the oversized file.
  EXPECT_EQ(Read(L"S", L"k", f), L"<none>");
  ASSERT_EQ(ProfileBoxes().size(), 1u);
  EXPECT_NE(ProfileBoxes()[0].find(L"larger than 1 MB"), std::wstring::npos);
  // The message names the moved file, ending in `big.ini.bad` followed by a closing quote.
  EXPECT_NE(ProfileBoxes()[0].find(L"big.ini.bad\""), std::wstring::npos);
  // The file is moved aside byte for byte, not truncated.
  EXPECT_TRUE(FileBytes(dir.path / "big.ini.bad") == big);
  EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"w", f.c_str()));
  EXPECT_EQ(Read(L"S", L"k", f), L"w");
  // Again in the same run: kept beside the first, without a second word.
  std::ofstream(dir.path / "big.ini", std::ios::binary) << big;
  EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"x", f.c_str()));
  EXPECT_EQ(Read(L"S", L"k", f), L"x");
  EXPECT_EQ(ProfileBoxes().size(), 1u);
  EXPECT_TRUE(FileBytes(dir.path / "big.ini.bad.1") == big);
  velmora::win::SetMessageBoxHandler(previous);
}

// An absolute XDG variable wins; a relative one is ignored in favour of HOME plus the fixed
// suffix.
TEST(Profile, ConfigAndDataHomesFollowXdgThenHome) {
  const struct {
    const char* variable;
    std::wstring (*home)();
    const wchar_t* underHome;
  } cases[] = {{"XDG_CONFIG_HOME", &velmora::win::ConfigHome, L"/.config"},
               {"XDG_DATA_HOME", &velmora::win::DataHome, L"/.local/share"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    const char* oldXdg = std::getenv(c.variable);
    // The old value is copied, since setenv may invalidate the pointer getenv returned.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv(c.variable, "/tmp/xdg-here", 1);
    EXPECT_EQ(c.home(), L"/tmp/xdg-here");
    ::setenv(c.variable, "relative/is/ignored", 1);
    // The fallback is checked only when HOME is set.
    const char* home = std::getenv("HOME");
    if (home) {
      EXPECT_EQ(c.home(), velmora::win::FromUtf8(home) + c.underHome);
    }
    // Puts the variable back as it was, unset included, so later tests see the environment
    // unchanged.
    if (oldXdg) {
      ::setenv(c.variable, savedXdg.c_str(), 1);
    } else {
      ::unsetenv(c.variable);
    }
  }
}
