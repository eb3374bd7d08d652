// Dynamic loading and error texts.
#include "platform/win/Error.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

// Loads the system math library through the Windows-style loader, then checks binding by name,
// lookup failures and what one reference allows.
TEST(Module, LoadsBindsByNameAndUnloads) {
  HMODULE h = LoadLibraryW(L"libm.so.6");
  ASSERT_NE(h, nullptr);
  // GetProcAddress returns a generic function pointer, so it is cast to cos's own signature before
  // the call; cos(0.0) must then give exactly 1.0.
  auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(h, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(h, "no_such_export"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // MAKEINTRESOURCEA(1) asks for an ordinal instead of a name, and the failure leaves the same
  // code as an unknown name.
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(1)), nullptr);  // no ordinal table
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // One LoadLibraryW call gave one reference, so this FreeLibrary releases the module and the
  // handle stops being valid.
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_FALSE(FreeLibrary(h));  // that reference is gone
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Once released, the handle binds nothing, not even a name that resolved before.
  EXPECT_EQ(GetProcAddress(h, "cos"), nullptr);
}

// Each failed load must leave a code whose system text, fetched with FormatMessageW, mentions the
// file that failed.
TEST(Module, FailuresSetCodesWithReadableTexts) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto junk = dir / "velmora-not-a-module.so";
  std::ofstream(junk) << "text";
  // Opening a pipe would wait for a writer.
  const auto pipe = dir / "velmora-pipe.vpf";
  // Removing any pipe left by an earlier run lets mkfifo succeed.
  std::filesystem::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::wstring path;
    DWORD code;
  };
  // A missing path gives ERROR_MOD_NOT_FOUND. Existing entries that are not libraries (a text
  // file, a named pipe, a folder) all give ERROR_BAD_EXE_FORMAT.
  const Case cases[] = {
      {L"/nonexistent/folder/none.so", ERROR_MOD_NOT_FOUND},
      {junk.wstring(), ERROR_BAD_EXE_FORMAT},
      {pipe.wstring(), ERROR_BAD_EXE_FORMAT},
      {dir.wstring(), ERROR_BAD_EXE_FORMAT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadLibraryW(c.path.c_str()), nullptr);
    ASSERT_EQ(GetLastError(), c.code);
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives a pointer to text the call
    // allocates, hence &text cast to LPWSTR; it is handed back with LocalFree.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, c.code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_GT(n, 0u);
    // The returned count is the text's length without its terminating null.
    EXPECT_EQ(std::wcslen(text), n);
    // The loader's reason names the file.
    const std::wstring name = c.path.substr(c.path.find_last_of(L'/') + 1);
    EXPECT_NE(std::wstring(text).find(name), std::wstring::npos);
    LocalFree(text);
  }
  std::filesystem::remove(junk);
  std::filesystem::remove(pipe);
  // A null path is refused as a bad parameter, not reported as a missing module.
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The size passed to FormatMessageW counts wide characters. A buffer of 8 is too small for the
// text, so the call fails with ERROR_INSUFFICIENT_BUFFER and does not truncate.
TEST(Error, FormatIntoCallerBuffer) {
  wchar_t buf[8];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  wchar_t big[200];
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, big, 200, nullptr);
  ASSERT_GT(n, 0u);
  EXPECT_NE(std::wstring(big).find(L"cannot find the file"), std::wstring::npos);
  // A code with no system text makes the call return 0.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, big, 200, nullptr), 0u);
}

TEST(Module, DamagedOrForeignLibrariesAreRefusedBeforeTheLoaderMapsThem) {
  // Copies of this program's own file (a position-independent ELF object like any library),
  // cut short or marked for another machine: mapping a cut one would end the process.
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent runs from sharing copies.
  const auto dir = fs::temp_directory_path() / ("velmora-module-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // /proc/self/exe links to the running test program, the source of every damaged copy.
  const auto self = fs::read_symlink("/proc/self/exe");
  const auto size = fs::file_size(self);
  // Each copy is the program cut to keep bytes, then patched one byte at a time at the given
  // offsets. For example, {1, 'X'} replaces the file's second byte.
  auto copy = [&](const std::string& name, uintmax_t keep, std::vector<std::pair<int, char>> bytes) {
    const auto p = dir / name;
    fs::copy_file(self, p, fs::copy_options::overwrite_existing);
    fs::resize_file(p, keep);
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    for (const auto& [at, b] : bytes) {
      f.seekp(at);
      f.put(b);
    }
    return p;
  };
  struct Case {
    fs::path path;
    const wchar_t* why;
  };
  // Byte 4 of an ELF header is its class and bytes 18-19 its machine field, so the last three
  // cases keep the full length and alter only what the header claims.
  const Case cases[] = {
      {copy("half.so", size / 2, {}), L"truncated"},
      {copy("header.so", 64, {}), L"truncated"},
      {copy("ident.so", 10, {}), L"truncated"},
      {copy("arm.so", size, {{18, char(183)}, {19, 0}}), L"another kind of machine"},
      {copy("thirtytwo.so", size, {{4, 1}}), L"another kind of machine"},
      {copy("nomagic.so", size, {{1, 'X'}}), L"not a shared library"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(LoadLibraryW(c.path.wstring().c_str()), nullptr);
    ASSERT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_BAD_EXE_FORMAT, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    // The reason follows the file's name.
    const std::wstring t = text;
    const size_t at = t.find(c.path.filename().wstring() + L": ");
    EXPECT_NE(at, std::wstring::npos) << text;
    EXPECT_NE(t.find(c.why, at), std::wstring::npos) << text;
    LocalFree(text);
  }
  fs::remove_all(dir);
}
