#include "platform/win/Module.h"

#include "platform/win/Error.h"
#include "platform/win/Utf8.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
std::mutex g_mutex;
// dlopen handles this layer gave out, with their reference counts (dlopen returns the same
// handle for the same module).
std::unordered_map<void*, int> g_handles;

// All of buf from offset, or false.
bool ReadAt(int fd, void* buf, size_t n, uint64_t offset) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// True when [offset, offset + count * each) lies within size bytes.
bool Within(uint64_t offset, uint64_t count, uint64_t each, uint64_t size) {
  if (offset > size) return false;
  return each == 0 || count <= (size - offset) / each;
}

// The running program's own header: a module must match its class, byte order and machine.
const Elf64_Ehdr* OwnHeader() {
  static const Elf64_Ehdr* own = [] {
    static Elf64_Ehdr h{};
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ReadAt(fd, &h, sizeof h, 0);
    if (fd >= 0) ::close(fd);
    return ok ? &h : nullptr;
  }();
  return own;
}

// Why the open file is not a whole shared library for this machine, or empty. The loader maps
// a module's segments as the headers describe them, and touching a page past the end of a
// truncated file kills the process with SIGBUS: every segment and table must lie in the file.
std::wstring WhyNotLoadable(int fd, uint64_t size) {
  Elf64_Ehdr h{};
  const size_t have = size < EI_NIDENT ? static_cast<size_t>(size) : EI_NIDENT;
  if (have < SELFMAG || !ReadAt(fd, h.e_ident, have, 0) || std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0)
    return L"not a shared library";
  if (have < EI_NIDENT) return L"truncated";
  const Elf64_Ehdr* own = OwnHeader();
  if (!own) return L"the program cannot read its own file to compare with";
  if (h.e_ident[EI_CLASS] != own->e_ident[EI_CLASS] || h.e_ident[EI_DATA] != own->e_ident[EI_DATA])
    return L"a shared library for another kind of machine";
  // This build's loader reads its own class; a module of that class has the same header layout.
  if (h.e_ident[EI_CLASS] != ELFCLASS64) return L"a shared library for another kind of machine";
  if (size < sizeof h || !ReadAt(fd, &h, sizeof h, 0)) return L"truncated";
  if (h.e_machine != own->e_machine) return L"a shared library for another kind of machine";
  if (h.e_type != ET_DYN) return L"not a shared library";
  if (h.e_phentsize != sizeof(Elf64_Phdr) || h.e_phnum == 0) return L"damaged";
  if (!Within(h.e_phoff, h.e_phnum, sizeof(Elf64_Phdr), size)) return L"truncated";
  if (h.e_shoff != 0 && !Within(h.e_shoff, h.e_shnum, h.e_shentsize, size)) return L"truncated";
  std::vector<Elf64_Phdr> ph(h.e_phnum);
  if (!ReadAt(fd, ph.data(), ph.size() * sizeof(Elf64_Phdr), h.e_phoff)) return L"truncated";
  for (const Elf64_Phdr& p : ph)
    if (p.p_filesz > 0 && !Within(p.p_offset, 1, p.p_filesz, size)) return L"truncated";
  return {};
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string path = velmora::win::ToUtf8(lpLibFileName, true);
  // A pipe or device under a module's name would hold the loader in open for ever.
  if (struct stat st{}; ::stat(path.c_str(), &st) == 0) {
    std::wstring why;
    if (!S_ISREG(st.st_mode)) {
      why = L"not a regular file";
    } else {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      struct stat now{};
      if (fd < 0 || ::fstat(fd, &now) != 0) why = L"cannot be read";
      else if (!S_ISREG(now.st_mode)) why = L"not a regular file";
      else why = WhyNotLoadable(fd, static_cast<uint64_t>(now.st_size));
      if (fd >= 0) ::close(fd);
    }
    if (!why.empty()) {
      velmora::win::SetLastErrorDetail(ERROR_BAD_EXE_FORMAT, (velmora::win::FromUtf8(path.c_str()) + L": " + why).c_str());
      return nullptr;
    }
  }
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = ::dlerror();
    struct stat st{};
    const DWORD code = ::stat(path.c_str(), &st) == 0 ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND;
    velmora::win::SetLastErrorDetail(code, velmora::win::FromUtf8(why).c_str());
    return nullptr;
  }
  {
    std::lock_guard lock(g_mutex);
    ++g_handles[h];
  }
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HMODULE>(h);
}

BOOL FreeLibrary(HMODULE hLibModule) {
  void* h = reinterpret_cast<void*>(hLibModule);
  {
    std::lock_guard lock(g_mutex);
    auto it = h ? g_handles.find(h) : g_handles.end();
    if (it == g_handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second == 0) g_handles.erase(it);
  }
  ::dlclose(h);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  void* h = reinterpret_cast<void*>(hModule);
  {
    std::lock_guard lock(g_mutex);
    if (!h || !g_handles.count(h)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  if (!lpProcName) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  const char* name = lpProcName;
  if (IS_INTRESOURCE(lpProcName)) {
    const auto ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpProcName));
    auto* table = static_cast<const char* const*>(::dlsym(h, "ExportOrdinals"));
    name = nullptr;
    if (table && ordinal > 0) {
      for (WORD i = 1; table[i - 1]; ++i)
        if (i == ordinal) {
          name = table[i - 1];
          break;
        }
    }
    if (!name) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  void* sym = ::dlsym(h, name);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}
