#include "platform/win/FileTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::win {

std::wstring UntrustedOwnership(const struct stat& st) {
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return L"it belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return L"other users may change it";
  return {};
}

std::wstring WhyNotOwnFile(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::wstring() : L"it cannot be examined";
  if (S_ISLNK(st.st_mode)) return L"it is a symbolic link";
  // Folders, pipes and devices are the caller's to refuse with its own words.
  return S_ISREG(st.st_mode) ? UntrustedOwnership(st) : std::wstring();
}

}  // namespace velmora::win
