/*
 * Wraps a POSIX file descriptor for binary reading and writing. Open turns the mode flags into
 * open(2) flags, refuses anything but a regular file, and stores the descriptor and name in
 * m_hFile and m_strFileName. Read, Write, Seek, SetLength and the rest then work on that
 * descriptor and throw CFileException naming the stored file. Close and Abort both reset m_hFile
 * to hFileNull, which IsOpen tests, and the destructor uses Abort so it never throws.
 */
#include "platform/afx/File.h"

#include "platform/afx/Exception.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile(const wchar_t* lpszFileName, UINT nOpenFlags) {
  CFileException error;
  // The exception Open filled in is thrown by value, so the caller gets its cause, errno and file
  // name.
  if (!Open(lpszFileName, nOpenFlags, &error)) throw error;
}

CFile::~CFile() {
  if (IsOpen()) Abort();
}

BOOL CFile::Open(const wchar_t* lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // Every failure path in Open ends here: pError is filled when given, and the result is FALSE
  // either way.
  auto fail = [&](int cause, LONG err) {
    if (pError) *pError = CFileException(cause, err, lpszFileName);
    return FALSE;
  };
  // An open file is closed first, so a failed reopen leaves the object closed; Close itself may
  // throw.
  if (IsOpen()) Close();
  if (!lpszFileName || !*lpszFileName) return fail(CFileException::badPath, ENOENT);

  int flags = O_CLOEXEC;
  // The low two bits select access, and the value 3 matches no mode and fails with EINVAL. For
  // example modeReadWrite|modeCreate (0x1002) gives O_RDWR|O_CREAT|O_TRUNC.
  switch (nOpenFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: return fail(CFileException::genericException, EINVAL);
  }
  if (nOpenFlags & modeCreate) {
    flags |= O_CREAT;
    if (!(nOpenFlags & modeNoTruncate)) flags |= O_TRUNC;
  }
  const std::string path = CString(lpszFileName).ToFileName();
  // Only regular files. A pipe under a document's name would hold the program in open or read
  // for ever, a device would feed it without end; a folder opens for reading but is no file.
  auto refuse = [&](const struct stat& st) {
    return S_ISDIR(st.st_mode) ? fail(CFileException::accessDenied, EISDIR) : fail(CFileException::invalidFile, -1);
  };
  struct stat st;
  // A stat that fails, as for a file about to be created, does not stop the open; open then
  // reports the real error.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(st);
  // Without blocking, in case the name was swapped for a pipe since: checked again once open.
  int fd;
  // Retried while a signal interrupts the call.
  do fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    return fail(CFileException::OsErrorToException(err), err);
  }
  // The descriptor is checked again, since the name may now refer to another object than the one
  // stat saw.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(CFileException::OsErrorToException(err), err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(st);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The object's state changes only after every check has passed.
  m_hFile = fd;
  m_strFileName = lpszFileName;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (!lpBuf) AfxThrowInvalidArgException();
  auto* p = static_cast<char*>(lpBuf);
  UINT done = 0;
  // read may return fewer bytes than asked, so this loops; only a zero return, the end of the
  // file, stops it early. Asking 100 bytes of a 30-byte file returns 30.
  while (done < nCount) {
    const ssize_t n = ::read(m_hFile, p + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowOsError(errno, m_strFileName);
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (!lpBuf) AfxThrowInvalidArgException();
  const auto* p = static_cast<const char*>(lpBuf);
  UINT done = 0;
  while (done < nCount) {
    const ssize_t n = ::write(m_hFile, p + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowOsError(errno, m_strFileName);
    }
    // A write that accepts no bytes is reported as a full disk rather than looping for ever.
    if (n == 0) AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    done += static_cast<UINT>(n);
  }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  const int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
  if (whence < 0) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  const off_t pos = ::lseek(m_hFile, static_cast<off_t>(lOff), whence);
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
  struct stat st;
  if (::fstat(m_hFile, &st) != 0) CFileException::ThrowOsError(errno, m_strFileName);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  // off_t is signed, so a length above LLONG_MAX cannot be passed to ftruncate.
  if (dwNewLen > static_cast<ULONGLONG>(LLONG_MAX)) AfxThrowInvalidArgException();
  if (::ftruncate(m_hFile, static_cast<off_t>(dwNewLen)) != 0)
    CFileException::ThrowOsError(errno, m_strFileName);
}

ULONGLONG CFile::GetPosition() const {
  const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
  if (pos < 0) CFileException::ThrowOsError(errno, m_strFileName);
  return static_cast<ULONGLONG>(pos);
}

void CFile::Flush() {
  // An fsync failing with EINVAL or EROFS is not reported.
  if (IsOpen() && ::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
    CFileException::ThrowOsError(errno, m_strFileName);
}

void CFile::Close() {
  if (!IsOpen()) return;
  const int fd = m_hFile;
  // The handle is cleared before closing, so even when close throws the object counts as closed
  // and the destructor does not close the descriptor again.
  m_hFile = hFileNull;
  if (::close(fd) != 0 && errno != EINTR) CFileException::ThrowOsError(errno, m_strFileName);
}

void CFile::Abort() {
  if (IsOpen()) ::close(m_hFile);
  m_hFile = hFileNull;
}

CString CFile::GetFileName() const {
  // "docs/a.txt" gives "a.txt"; a name with no slash is returned whole.
  const int slash = m_strFileName.ReverseFind(L'/');
  return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}
