#include "platform/afx/DesktopTypes.h"

#include "platform/win/FileReplace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

extern char** environ;

namespace {

// Lower case, and only what a file name or a MIME subtype may hold safely.
std::string DesktopName(const CString& s) {
  std::string out;
  for (char c : s.ToUtf8()) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    out += plain ? c : '-';
  }
  return out.empty() ? std::string("document") : out;
}

// A value of a desktop entry: backslashes and line breaks escaped.
std::string EntryValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string XmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Runs a desktop tool on a folder, without a shell and without output. It gets a moment to
// finish, so that the desktop knows the type when the program is up; one that takes longer is
// left to finish alone. A tool that is not installed is no fault: the files are there.
void RunDesktopTool(const char* tool, const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(tool), const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, tool, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
}

// 1 when written, 0 when something already stands there, -1 when it could not be written.
int WriteWhenMissing(const std::string& path, const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) return ec ? -1 : 0;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) return -1;
  return velmora::win::WriteFileReplacing(path, text.data(), text.size()) == 0 ? 1 : -1;
}

// The program named by an entry this code wrote: its Exec line undone, and the entry written
// again for that program compared whole, so that an entry the user changed is never taken for
// ours. Empty when the entry is not exactly one of ours.
std::string ProgramOfOurEntry(const std::string& text, const CString& appName, const std::vector<AfxDocumentType>& types,
                              bool printVerb) {
  const std::string key = "\nExec=";
  const size_t at = text.find(key);
  if (at == std::string::npos) return {};
  const size_t end = text.find(" %f\n", at);
  if (end == std::string::npos) return {};
  const std::string value = text.substr(at + key.size(), end - at - key.size());
  // EntryValue, then AfxDesktopExecArg, undone.
  std::string arg;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      arg += value[i];
      continue;
    }
    const char c = value[++i];
    arg += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') return {};
  std::string program;
  for (size_t i = 1; i + 1 < arg.size(); ++i) {
    if (arg[i] == '\\' && i + 2 < arg.size()) ++i;
    program += arg[i];
    if (arg[i] == '%' && i + 2 < arg.size() && arg[i + 1] == '%') ++i;
  }
  if (program.empty() || AfxDesktopEntry(appName, program, types, printVerb) != text) return {};
  return program;
}

std::string ReadWhole(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    // An entry is a few hundred bytes; anything much larger is not one of ours.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 65536) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

bool AfxProgramSafeFromOthers(const std::string& program) {
  if (program.empty() || program[0] != '/') return false;
  const uid_t me = ::geteuid();
  const gid_t myGroup = ::getegid();
  std::string path = program;
  // Whether the name below the folder looked at next exists and is the user's or root's: in a
  // folder others may write but whose sticky bit is set (/tmp), others can add names but cannot
  // rename or remove that one, so a private folder made there keeps what it holds.
  bool belowIsMine = false;
  for (;;) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      if (st.st_uid != 0 && st.st_uid != me) return false;
      const bool stickyFolder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
      if ((st.st_mode & S_IWOTH) && !(stickyFolder && belowIsMine)) return false;
      belowIsMine = true;
      // A group of the user's own (the usual private group) is the user.
      if ((st.st_mode & S_IWGRP) && st.st_gid != myGroup) return false;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      return false;
    } else {
      belowIsMine = false;
    }
    if (path == "/") return true;
    const size_t slash = path.rfind('/');
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

std::string AfxMimeTypeOf(const AfxDocumentType& type) { return "application/x-" + DesktopName(type.id); }

std::string AfxDesktopExecArg(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
    if (c == '%') out += '%';  // a field code otherwise
  }
  return out + "\"";
}

std::string AfxDesktopEntry(const CString& appName, const std::string& program, const std::vector<AfxDocumentType>& types,
                            bool printVerb) {
  const std::string exec = EntryValue(AfxDesktopExecArg(program));
  std::string mime;
  for (const AfxDocumentType& t : types) mime += AfxMimeTypeOf(t) + ";";
  std::string text = "[Desktop Entry]\nType=Application\nName=" + EntryValue(appName.ToUtf8()) + "\nExec=" + exec +
                     " %f\nMimeType=" + mime + "\nTerminal=false\nCategories=Graphics;Engineering;\n";
  if (printVerb) text += "Actions=Print;\n\n[Desktop Action Print]\nName=Print\nExec=" + exec + " /p %f\n";
  return text;
}

std::string AfxMimePackage(const AfxDocumentType& type) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" + XmlText(AfxMimeTypeOf(type)) + "\">\n"
         "    <comment>" + XmlText(type.name.ToUtf8()) + "</comment>\n"
         "    <glob pattern=\"*" + XmlText(type.extension.ToUtf8()) + "\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string AfxDesktopEntryPath(const std::string& dataHome, const CString& appName) {
  return dataHome + "/applications/" + DesktopName(appName) + ".desktop";
}

std::string AfxMimePackagePath(const std::string& dataHome, const AfxDocumentType& type) {
  return dataHome + "/mime/packages/" + DesktopName(type.id) + ".xml";
}

int AfxRegisterDesktopTypes(const CString& appName, const std::string& program, const std::vector<AfxDocumentType>& types,
                            bool printVerb, const std::string& dataHome) {
  if (dataHome.empty() || program.empty() || types.empty()) return 0;
  int written = 0;
  bool failed = false, newTypes = false;
  for (const AfxDocumentType& t : types) {
    const int rc = WriteWhenMissing(AfxMimePackagePath(dataHome, t), AfxMimePackage(t));
    failed = failed || rc < 0;
    newTypes = newTypes || rc > 0;
    written += rc > 0 ? 1 : 0;
  }
  const std::string entryPath = AfxDesktopEntryPath(dataHome, appName);
  const bool safe = AfxProgramSafeFromOthers(program);
  int entry = 0;
  std::error_code ec;
  if (std::filesystem::symlink_status(entryPath, ec).type() == std::filesystem::file_type::not_found) {
    if (safe) entry = WriteWhenMissing(entryPath, AfxDesktopEntry(appName, program, types, printVerb));
  } else {
    // Only an entry exactly as this code writes it is ours to change; the user's own stays.
    const std::string old = ProgramOfOurEntry(ReadWhole(entryPath), appName, types, printVerb);
    struct stat st;
    const bool oldGone = !old.empty() && (::stat(old.c_str(), &st) != 0 || !S_ISREG(st.st_mode));
    const bool oldBad = !old.empty() && (oldGone || !AfxProgramSafeFromOthers(old));
    if (!old.empty() && old != program && safe) {
      const std::string text = AfxDesktopEntry(appName, program, types, printVerb);
      entry = velmora::win::WriteFileReplacing(entryPath, text.data(), text.size()) == 0 ? 1 : -1;
    } else if (oldBad && !safe) {
      // Nothing safe to point at: no entry rather than one others could fill.
      entry = ::unlink(entryPath.c_str()) == 0 ? 1 : -1;
    }
  }
  failed = failed || entry < 0;
  written += entry > 0 ? 1 : 0;
  if (newTypes) RunDesktopTool("update-mime-database", dataHome + "/mime");
  if (entry > 0) RunDesktopTool("update-desktop-database", dataHome + "/applications");
  return failed ? -1 : written;
}
