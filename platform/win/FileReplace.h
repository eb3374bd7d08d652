// Writing a file so that its target is replaced whole or not at all: the bytes go to a new file
// in the target's folder, which is synced and then renamed over the target. A failure at any
// step removes the new file and leaves the target as it was.
#pragma once

#include <string>

namespace velmora::win {

// Where a file written for the target goes: the file a symbolic link names (so that the link
// stays a link), else the target itself.
std::string ResolveReplaceTarget(const std::string& target);

// Creates a new, empty file beside the target (its path in tempPath) with the target's
// permission bits when the target exists (a read-only file is replaced by a read-only file),
// locked while it is written; the descriptor, or -1 with errno set.
int CreateFileBeside(const std::string& target, std::string& tempPath);

// Removes the hidden files that saves in the target's folder left when their process ended
// mid-write (".<name>.velmora-<pid>-<n>.part"): plain files of this user whose lock no process
// holds (a save holds its file's lock while it writes, on whichever machine it runs), other
// than those named by this process (saves it has in hand). Files of
// earlier versions, which took no lock (".<name>.<pid>-<n>.part", ".<name>.<n>.part"), go when
// they are beside this target and untouched for an hour. CreateFileBeside calls it.
void RemoveStaleFilesBeside(const std::string& target);

// Syncs and closes fd, renames tempPath over the target and syncs the folder. 0 on success;
// otherwise the errno of the first failure, with tempPath removed and the target untouched.
int ReplaceWithFile(int fd, const std::string& tempPath, const std::string& target);

// Closes fd (when open) and removes tempPath.
void DiscardFileBeside(int fd, const std::string& tempPath);

// Renames the file at path to path + suffix, or to path + suffix + ".1" up to ".9" when those
// names are taken: never over another file. The new path, or empty with errno set.
std::string MoveAside(const std::string& path, const std::string& suffix);

// The whole of a byte string written through the three steps above; 0 or the errno of the
// failure.
int WriteFileReplacing(const std::string& target, const void* data, size_t size);

}  // namespace velmora::win
