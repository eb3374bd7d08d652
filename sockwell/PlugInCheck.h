// What a plug-in module file must be before the program loads it into its own process, and the
// record of the module in hand that lets the next start skip a module that took the program
// down while it was being loaded or initialised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sockwell {

// Why the module file at path may not be loaded, or empty when it may: a regular file whose
// name does not start with a dot, no symbolic link unless to a file in its own folder, owned by
// the user running the program (or root) and writable by no one else. Whether it is a whole
// shared library of this machine's kind is the loader's check (LoadLibraryW).
std::wstring WhyNotPlugIn(const std::string& path);

// A module file as found on disk: replacing or changing the file makes it another module.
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

// One start's record of the module in hand, kept as a file of its own (named by the process) in
// the user's configuration folder while modules are loaded and initialised. A start finds the
// records of earlier starts whose process is gone and puts their modules on the skip list, which
// holds a module until its file is removed or changed.
class CPlugInLoadRecord {
 public:
  // The record folder under the user's configuration folder; no record is kept without one.
  CPlugInLoadRecord();
  // Removes this start's record.
  ~CPlugInLoadRecord();
  CPlugInLoadRecord(const CPlugInLoadRecord&) = delete;
  CPlugInLoadRecord& operator=(const CPlugInLoadRecord&) = delete;

  // True when the module file at path is one that took an earlier start down.
  bool Skipped(const std::string& path) const;
  // Notes that the module at path is being loaded or called from now on.
  void InHand(const std::string& path);
  // Loading is over: the record goes.
  void Done();

  static std::string Folder();

 private:
  std::string m_dir;
  std::string m_mine;  // this start's record file
  int m_fd = -1;
  std::vector<ModuleFile> m_skip;
};

}  // namespace sockwell
