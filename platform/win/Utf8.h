// UTF-8 file-system names <-> wide text, for the layers below the class library's strings.
#pragma once

#include <string>

namespace velmora::win {
// Backslashes become slashes when asked: Windows-style paths name the same files here. A kept
// byte (U+DC80..U+DCFF, as FromUtf8 makes them) is written as that byte, so a name that is not
// UTF-8 comes back with its own bytes; other lone surrogates become U+FFFD.
std::string ToUtf8(const std::wstring& wide, bool slashes = false);
// Bytes that are not UTF-8 (broken, overlong or surrogate sequences) are kept each as
// U+DC00 + byte so that no name is lost, as the class library's file names keep them.
std::wstring FromUtf8(const char* utf8);
}  // namespace velmora::win
