/*
 * Implements the private-profile calls over a whole-file model: each call parses the INI file into
 * ordered sections of key/value entries, reads or edits that model in memory, and a write
 * serializes all of it and replaces the file. Read returns nullopt for an existing file it cannot
 * read, and WritePrivateProfileStringW then refuses to write, so such a file is never replaced
 * from a partial view. An oversized file goes through SetAsideOversized before any parsing.
 * Section and key names compare case-insensitively. ConfigHome and DataHome derive the per-user
 * folders from the XDG variables.
 */
#include "platform/win/Profile.h"

#include "platform/win/FileReplace.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace {
// 1 << 20 is 1,048,576 bytes; Read compares with '>', so a file of exactly that size is still
// parsed and one byte more is set aside.
constexpr std::uintmax_t kMaxProfileBytes = 1 << 20;

struct Entry {
  std::wstring key, value;
};
struct Section {
  std::wstring name;
  std::vector<Entry> entries;
};
using Ini = std::vector<Section>;

// Also strips the '\r' that getline leaves on CRLF lines, since iswspace accepts it; an all-blank
// string gives an empty one.
std::wstring Trim(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::iswspace(s[a])) ++a;
  while (b > a && std::iswspace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Lengths first, then a towlower comparison per character, so "Window" matches "WINDOW"; no
// multi-character case folding is done.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

std::filesystem::path PathOf(LPCWSTR file) { return std::filesystem::path(velmora::win::ToUtf8(file)); }

// No settings file the program writes comes near the limit: one that large is kept aside under
// another name, which the user is told once, and the settings start again from nothing. Where
// it cannot be moved, it is neither read nor written over.
bool SetAsideOversized(const std::filesystem::path& path) {
  // errno is saved at once, before anything else can overwrite it, for the message; an empty
  // result means the file stayed in place.
  const std::string aside = velmora::win::MoveAside(path.string(), ".bad");
  const int err = errno;
  // Shared by every caller in the process: each path is reported once, and the mutex keeps two
  // threads from both inserting it and both warning.
  static std::mutex mutex;
  static std::set<std::string> told;
  std::unique_lock lock(mutex);
  if (told.insert(path.string()).second) {
    // The lock is released before the message box, which blocks until dismissed, so other threads
    // are not held up by the user.
    lock.unlock();
    std::wstring text = L"The settings file \"" + velmora::win::FromUtf8(path.c_str()) + L"\" is larger than 1 MB and was not read. ";
    if (!aside.empty())
      text += L"It is kept as \"" + velmora::win::FromUtf8(aside.c_str()) + L"\"; the settings start from their defaults.";
    else
      text += L"It could not be moved aside (" + velmora::win::FromUtf8(std::strerror(err)) +
              L"), so settings are not saved until it is removed.";
    ::MessageBoxW(nullptr, text.c_str(), L"Velmora", MB_OK | MB_ICONWARNING);
  }
  // true lets Read go on with empty settings; false makes Read report the file unreadable.
  return !aside.empty();
}

// nullopt when the file exists but cannot be read: then it must not be rewritten.
std::optional<Ini> Read(LPCWSTR file) {
  std::error_code ec;
  const auto path = PathOf(file);
  if (!std::filesystem::exists(path, ec)) return Ini{};
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  if (size > kMaxProfileBytes) return SetAsideOversized(path) ? std::optional<Ini>(Ini{}) : std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Ini ini;
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    const std::wstring w = Trim(velmora::win::FromUtf8(line.c_str()));
    // Write rebuilds the file from this model alone, so blank and ';' lines skipped here are not
    // carried into the next write.
    if (w.empty() || w[0] == L';') continue;
    if (w.front() == L'[' && w.back() == L']') {
      ini.push_back(Section{Trim(w.substr(1, w.size() - 2)), {}});
      continue;
    }
    const size_t eq = w.find(L'=');
    if (eq == std::wstring::npos || ini.empty()) continue;
    // Splits at the first '=', so "a = b=c" gives key "a" and value "b=c".
    ini.back().entries.push_back(Entry{Trim(w.substr(0, eq)), Trim(w.substr(eq + 1))});
  }
  return ini;
}

bool Write(LPCWSTR file, const Ini& ini) {
  std::string out;
  for (const Section& s : ini) {
    out += "[" + velmora::win::ToUtf8(s.name) + "]\n";
    for (const Entry& e : s.entries) out += velmora::win::ToUtf8(e.key) + "=" + velmora::win::ToUtf8(e.value) + "\n";
    out += "\n";
  }
  const auto path = PathOf(file);
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Beside the old profile and renamed over it: a failed write keeps every earlier setting.
  return velmora::win::WriteFileReplacing(path.string(), out.data(), out.size()) == 0;
}

// Sections are scanned in order, including later ones with the same name, and the first matching
// key is returned; a null section or key name finds nothing.
const std::wstring* Lookup(const Ini& ini, LPCWSTR app, LPCWSTR key) {
  if (!app || !key) return nullptr;
  for (const Section& s : ini)
    if (SameName(s.name, app))
      for (const Entry& e : s.entries)
        if (SameName(e.key, key)) return &e.value;
  return nullptr;
}
}  // namespace

namespace {
// An XDG base folder: the variable when it holds an absolute path, else the folder under $HOME.
std::wstring XdgHome(const char* variable, const wchar_t* underHome) {
  // Only a value starting with '/' is taken; a relative one falls back to $HOME, and with no
  // usable HOME the result is empty.
  const char* xdg = std::getenv(variable);
  if (xdg && xdg[0] == '/') return velmora::win::FromUtf8(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0]) return velmora::win::FromUtf8(home) + underHome;
  return std::wstring();
}
}  // namespace

std::wstring velmora::win::ConfigHome() { return XdgHome("XDG_CONFIG_HOME", L"/.config"); }
std::wstring velmora::win::DataHome() { return XdgHome("XDG_DATA_HOME", L"/.local/share"); }

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, int nDefault, LPCWSTR lpFileName) {
  if (!lpFileName) return static_cast<UINT>(nDefault);
  const auto ini = Read(lpFileName);
  const std::wstring* v = ini ? Lookup(*ini, lpAppName, lpKeyName) : nullptr;
  if (!v || v->empty()) return static_cast<UINT>(nDefault);
  wchar_t* end = nullptr;
  // Parses the leading digits: "42px" gives 42, while "px" leaves end at the start and yields the
  // default.
  const long long n = std::wcstoll(v->c_str(), &end, 10);
  if (end == v->c_str()) return static_cast<UINT>(nDefault);
  // The signed result is cast to UINT, so "-1" comes back as 0xFFFFFFFF.
  return static_cast<UINT>(n);
}

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::wstring value = lpDefault ? lpDefault : L"";
  if (lpFileName) {
    const auto ini = Read(lpFileName);
    if (const std::wstring* v = ini ? Lookup(*ini, lpAppName, lpKeyName) : nullptr) value = *v;
  }
  // Leaves room for the terminator: value "abcdef" with nSize 4 copies "abc" and returns 3.
  const DWORD n = std::min<DWORD>(static_cast<DWORD>(value.size()), nSize - 1);
  std::wmemcpy(lpReturnedString, value.data(), n);
  lpReturnedString[n] = L'\0';
  return n;
}

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
  if (!lpAppName || !*lpAppName || !lpFileName) return FALSE;
  // Line breaks would split the entry into lines of their own.
  for (LPCWSTR p : {lpAppName, lpKeyName, lpString})
    if (p && std::wcspbrk(p, L"\r\n")) return FALSE;
  auto ini = Read(lpFileName);
  // An existing file that could not be read is left as it is.
  if (!ini) return FALSE;
  auto sec = std::find_if(ini->begin(), ini->end(), [&](const Section& s) { return SameName(s.name, lpAppName); });
  if (!lpKeyName) {
    if (sec != ini->end()) ini->erase(sec);
    return Write(lpFileName, *ini) ? TRUE : FALSE;
  }
  if (sec == ini->end()) {
    if (!lpString) return TRUE;
    ini->push_back(Section{lpAppName, {}});
    // Re-points sec at the appended section; the iterator from find_if was end(), and push_back
    // may move the elements.
    sec = ini->end() - 1;
  }
  auto& entries = sec->entries;
  // An existing key keeps its first spelling; only its value is replaced.
  auto e = std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return SameName(x.key, lpKeyName); });
  if (!lpString) {
    if (e != entries.end()) entries.erase(e);
  } else if (e != entries.end()) {
    e->value = lpString;
  } else {
    entries.push_back(Entry{lpKeyName, lpString});
  }
  return Write(lpFileName, *ini) ? TRUE : FALSE;
}
