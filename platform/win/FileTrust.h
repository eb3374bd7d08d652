// Whether a file in the program's folder belongs to the user who runs it: files there are read
// and run or written over by the program, so one that another user could have put there or
// still change is refused, and none is written through a symbolic link.
#pragma once

#include <string>

struct stat;

namespace velmora::win {

// Why a file of that status cannot be trusted, or empty when it can: it must be owned by the
// user running the program (or by root) and writable by no one else.
std::wstring UntrustedOwnership(const struct stat& st);

// Why the program may not read or write its own file at path (the command configuration, the
// backup), or empty when it may: a missing file may be created; a symbolic link is refused, and
// a regular file must have trusted ownership (other kinds are left to the caller).
std::wstring WhyNotOwnFile(const std::string& path);

}  // namespace velmora::win
