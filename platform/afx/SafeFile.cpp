/*
 * A file whose writes go to a temporary file created beside the resolved target. Close replaces
 * the target with it, while Abort, or destroying the file while it is still open, discards it and
 * leaves the target as it was.
 */
#include "platform/afx/SafeFile.h"

#include "platform/afx/Exception.h"
#include "platform/win/FileReplace.h"

#include <cerrno>

IMPLEMENT_DYNAMIC(CSafeFile, CFile)

CSafeFile::~CSafeFile() {
  if (IsOpen()) Abort();
}

// The open flags are ignored; reopening first discards any pending temporary file.
BOOL CSafeFile::Open(const wchar_t* lpszFileName, UINT, CFileException* pError) {
  if (IsOpen()) Abort();
  if (!lpszFileName || !*lpszFileName) {
    if (pError) *pError = CFileException(CFileException::badPath, ENOENT, lpszFileName);
    return FALSE;
  }
  m_target = velmora::win::ResolveReplaceTarget(CString(lpszFileName).ToFileName());
  const int fd = velmora::win::CreateFileBeside(m_target, m_temp);
  if (fd < 0) {
    const int err = errno;
    if (pError) *pError = CFileException(CFileException::OsErrorToException(err), err, lpszFileName);
    return FALSE;
  }
  m_hFile = fd;
  m_strFileName = lpszFileName;
  return TRUE;
}

void CSafeFile::Close() {
  if (!IsOpen()) return;
  const int fd = m_hFile;
  // Cleared before the replacement, so when it throws the file is already closed and the
  // destructor does not abort it.
  m_hFile = hFileNull;
  const int err = velmora::win::ReplaceWithFile(fd, m_temp, m_target);
  m_temp.clear();
  if (err != 0) CFileException::ThrowOsError(err, m_strFileName);
}

void CSafeFile::Abort() {
  const int fd = m_hFile;
  m_hFile = hFileNull;
  velmora::win::DiscardFileBeside(fd, m_temp);
  m_temp.clear();
}
