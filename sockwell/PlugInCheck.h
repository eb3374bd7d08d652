// What a plug-in module file must be before the program loads it into its own process, and how
// a module file is told apart from another (the record of calls into modules, PlugInCalls.h,
// names modules so).
#pragma once

#include <cstdint>
#include <string>

namespace sockwell {

// Why the module file at path may not be loaded, or empty when it may: a regular file whose
// name does not start with a dot and ends in ".vpf" or ".mlp", owned by the user running the
// program (or root) and writable by no one else. A symbolic link is judged by the file it
// names, which must lie in the link's own folder; load receives the file to load (the link's
// file, else path). Whether it is a whole shared library of this machine's kind is the loader's
// check (LoadLibraryW).
std::wstring WhyNotPlugIn(const std::string& path, std::string* load = nullptr);

// A module file as found on disk: replacing or changing the file makes it another module. The
// path is the file's own (links resolved), so a link and the file it names are one module.
struct ModuleFile {
  uint64_t dev = 0, ino = 0, size = 0;
  int64_t mtimeNs = 0;
  std::string path;
  bool SameFile(const ModuleFile& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs && path == o.path;
  }
};
// The file at path as it is now; false when it cannot be examined.
bool IdentifyModule(const std::string& path, ModuleFile& out);

}  // namespace sockwell
