/*
 * Tests the file classes on POSIX. CFile opens, reads, writes and seeks, and reports each failure
 * through CFileException's cause, OS error and file name. CMemFile runs over a growing buffer or
 * an attached one. CFileFind does wildcard searches. Paths pass between CString and bytes through
 * FromUtf8, FromFileName and ToFileName. Each test creates its files under the test temporary
 * folder and removes them afterwards.
 */
#include "platform/afx/Afx.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <string>

namespace {

// The test temporary folder ends with a separator, so the leaf is appended directly.
CString TempPath(const char* leaf) { return CString::FromUtf8(::testing::TempDir() + leaf); }

}  // namespace

// A file whose name is not UTF-8 opens, is found, and is named back as the same bytes.
TEST(CFile, NamesThatAreNotUtf8OpenAndAreFound) {
  // The process id keeps parallel runs apart; mkdir fails if the folder is already there.
  const std::string dir = ::testing::TempDir() + "names-" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string path = dir + "/caf\xe9 \xff.vlm";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("drawing", f);
  std::fclose(f);
  CFile file;
  CFileException fe;
  // FromFileName keeps the raw bytes, so ToFileName can give back exactly the same path later.
  ASSERT_TRUE(file.Open(CString::FromFileName(path), CFile::modeRead, &fe)) << fe.m_lOsError;
  char buf[8] = {};
  EXPECT_EQ(file.Read(buf, 7), 7u);
  file.Close();
  CFileFind find;
  ASSERT_TRUE(find.FindFile(CString::FromFileName(dir + "/*.vlm")));
  // FindFile only starts the search; FindNextFile must move to the first match before GetFilePath
  // has a value.
  find.FindNextFile();
  EXPECT_EQ(find.GetFilePath().ToFileName(), path);
  std::remove(path.c_str());
  ::rmdir(dir.c_str());
}

TEST(CFile, OpenFailuresReportCauseAndName) {
  CFile f;
  CFileException e;
  const CString missing = TempPath("no_such_dir/x.bin");
  EXPECT_FALSE(f.Open(missing, CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  // m_lOsError carries the errno of the failed open.
  EXPECT_EQ(e.m_lOsError, ENOENT);
  EXPECT_EQ(e.m_strFileName, missing);
  EXPECT_FALSE(f.Open(CString::FromUtf8(::testing::TempDir()), CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::accessDenied);  // a folder is not a file
  // The constructor form throws where Open would return FALSE, and leaves f untouched.
  EXPECT_THROW(CFile(missing, CFile::modeRead), CFileException);
  EXPECT_FALSE(f.IsOpen());
}

TEST(CFile, OnlyRegularFilesOpenAndNothingWaitsOnAPipe) {
  const std::string fifo = ::testing::TempDir() + "cfile_fifo";
  const std::string socketPath = ::testing::TempDir() + "cfile_socket";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::unlink(socketPath.c_str());
  // Binding the socket to a path leaves a socket entry on disk for the case list.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const struct {
    std::string path;
    UINT flags;
    int cause;
  } cases[] = {
      {fifo, CFile::modeRead, CFileException::invalidFile},
      {fifo, CFile::modeWrite, CFileException::invalidFile},
      {fifo, CFile::modeCreate | CFile::modeReadWrite, CFileException::invalidFile},
      {"/dev/zero", CFile::modeRead, CFileException::invalidFile},
      {socketPath, CFile::modeRead, CFileException::invalidFile},
      {::testing::TempDir(), CFile::modeRead, CFileException::accessDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.flags));
    // Opened aside: should the open wait for the pipe's other end, the test opens that end
    // itself to let it go, and fails.
    auto open = std::async(std::launch::async, [&] {
      CFile f;
      CFileException e;
      // Each case opens on its own thread, so a blocking open cannot hang the test itself.
      const BOOL opened = f.Open(CString::FromUtf8(c.path), c.flags, &e);
      return std::pair(opened, e.m_cause);
    });
    if (open.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ::close(::open(c.path.c_str(), O_RDWR | O_NONBLOCK));
      ADD_FAILURE() << "open waited on the other end of a pipe";
    }
    // get joins the worker thread, so each case is finished before the next begins.
    const auto [opened, cause] = open.get();
    EXPECT_FALSE(opened);
    EXPECT_EQ(cause, c.cause);
  }
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // not replaced by a file either
  ::close(sock);
  ::unlink(socketPath.c_str());
  ::unlink(fifo.c_str());
  // The reason a document reader shows.
  const CFileException pipe(CFileException::invalidFile, -1);
  EXPECT_EQ(CDocument::DescribeFailure(&pipe), CString(L"It is not a regular file (a pipe, a device or a socket)."));
}

TEST(CFile, WriteSeekReadAndTruncationModes) {
  const CString path = TempPath("cfile_modes.bin");
  {
    // The file closes when f goes out of scope at the end of the block.
    CFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::shareExclusive);
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetPosition(), 11u);
  }
  {
    // modeNoTruncate keeps the contents; read-write lets us patch in place.
    CFile f(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetLength(), 11u);
    // Seek returns the new position: 11 - 5 = 6.
    EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
    f.Write("WORLD", 5);
    f.SeekToBegin();
    char buf[32] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 11u);  // short read at the end, no exception
    EXPECT_STREQ(buf, "hello WORLD");
    EXPECT_THROW(f.Seek(-1, CFile::begin), CFileException);
    // GetFileName gives the leaf only, not the folder.
    EXPECT_EQ(f.GetFileName(), L"cfile_modes.bin");
  }
  {
    // modeCreate without modeNoTruncate empties the existing file.
    CFile f(path, CFile::modeCreate | CFile::modeWrite);  // truncates
    EXPECT_EQ(f.GetLength(), 0u);
  }
  std::remove(CString(path).ToUtf8().c_str());
}

TEST(CMemFile, GrowsSeeksAndFixedBuffersRefuseToGrow) {
  CMemFile grow(4);
  // Ten bytes go past the starting size of 4, so the buffer grows.
  grow.Write("abcdefghij", 10);
  grow.Seek(12, CFile::begin);
  grow.Write("z", 1);  // past the end: the gap reads as zeros
  // The length runs to the last byte written: offset 12 + 1 = 13.
  EXPECT_EQ(grow.GetLength(), 13u);
  grow.SeekToBegin();
  char buf[16];
  ASSERT_EQ(grow.Read(buf, 16), 13u);
  EXPECT_EQ(std::string(buf, 13), std::string("abcdefghij\0\0z", 13));
  // After the read the position is 13; 13 - 20 is before the start, so the seek throws.
  EXPECT_THROW(grow.Seek(-20, CFile::current), CFileException);

  BYTE fixed[4] = {1, 2, 3, 4};
  // Writes land in the caller's array itself, as the check on fixed[2] shows.
  CMemFile attached(fixed, sizeof fixed);
  EXPECT_EQ(attached.GetLength(), 4u);
  attached.Seek(2, CFile::begin);
  attached.Write("\x09", 1);
  EXPECT_EQ(fixed[2], 9);
  attached.SeekToEnd();
  // An attached buffer cannot grow, so writing at its end throws a memory exception rather than a
  // file exception.
  EXPECT_THROW(attached.Write("x", 1), CMemoryException);
  EXPECT_EQ(attached.Detach(), fixed);
}

TEST(CFileFind, MatchesWildcardsAndLiteralBrackets) {
  const std::string dir = ::testing::TempDir() + "cfilefind_dir/";
  std::remove((dir + "a1.vlm").c_str());
  ::mkdir(dir.c_str(), 0755);
  const char* names[] = {"a1.vlm", "a2.vlm", "b.txt", "[x].vlm"};
  // Each temporary CFile writes three bytes and is closed at the end of the statement.
  for (const char* n : names) CFile(CString::FromUtf8(dir + n), CFile::modeCreate | CFile::modeWrite).Write("abc", 3);

  CFileFind finder;
  std::vector<std::string> found;
  BOOL more = finder.FindFile(CString::FromUtf8(dir + "*.vlm"));
  EXPECT_TRUE(more);
  while (more) {
    more = finder.FindNextFile();
    found.push_back(finder.GetFileName().ToUtf8());
    EXPECT_EQ(finder.GetLength(), 3u);
    EXPECT_FALSE(finder.IsDirectory());
  }
  // Matches come back in byte order, so "[x].vlm" ('[' is 0x5B) comes before "a1.vlm" ('a' is
  // 0x61).
  EXPECT_EQ(found, (std::vector<std::string>{"[x].vlm", "a1.vlm", "a2.vlm"}));
  EXPECT_TRUE(finder.FindFile(CString::FromUtf8(dir + "[x].vlm")));  // brackets are literal
  EXPECT_TRUE(finder.FindFile(CString::FromUtf8(dir + "a?.vlm")));
  EXPECT_FALSE(finder.FindFile(CString::FromUtf8(dir + "missing.vlm")));
  // After a failed FindFile there is nothing to step to, and the path is cleared.
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_TRUE(finder.GetFilePath().IsEmpty());
  // A pattern naming a folder finds the folder itself.
  ASSERT_TRUE(finder.FindFile(CString::FromUtf8(::testing::TempDir() + "cfilefind_dir")));
  finder.FindNextFile();
  EXPECT_TRUE(finder.IsDirectory());
  for (const char* n : names) std::remove((dir + n).c_str());
  ::rmdir(dir.c_str());
}
