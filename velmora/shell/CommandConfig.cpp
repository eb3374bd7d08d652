/*
 * Saves the tab strip's state, then the hub's if there is one, as one archive, followed by a
 * four-byte tag and a 32-bit check over the archive bytes. Loading checks the trailer when the tag
 * is there, loads the state, and on failure loads back a snapshot of the earlier state.
 */
#include "velmora/shell/CommandConfig.h"

#include "platform/afx/Archive.h"
#include "platform/afx/DocView.h"
#include "platform/afx/Exception.h"
#include "platform/afx/MemFile.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/KxTabWnd.h"

#include <array>
#include <cstdint>

namespace {

// "CFCK": the check follows.
constexpr uint32_t kConfigCheckTag = 0x4B434643;
// Tag and check, four bytes each, at the very end.
constexpr size_t kConfigCheckBytes = 8;

// Built at compile time; each entry is the byte's value shifted through eight steps.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}();

uint32_t ConfigCrc(const BYTE* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Little-endian whatever the host, to match PutLe32.
uint32_t Le32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void PutLe32(std::vector<BYTE>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(BYTE(v >> (8 * i)));
}

// The strip's and the hub's state as the archive holds them, without the check.
std::vector<BYTE> StoreSettings(CKxTabWnd& tabs, COrdvale* hub) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store, 512);
    tabs.Serialize(ar);
    if (hub) hub->Serialize(ar);
    // Closing flushes the archive's buffer into the file before its length is read.
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Reads the state into the strip and the hub; throws the archive exception when the bytes are
// not exactly one such state.
void LoadSettings(const BYTE* data, size_t size, CKxTabWnd& tabs, COrdvale* hub) {
  // The memory file is given a private copy, so the caller's buffer is only read.
  std::vector<BYTE> copy(data, data + size);
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  CArchive ar(&file, CArchive::load, 512);
  tabs.Serialize(ar);
  if (hub) hub->Serialize(ar);
  // Leftover bytes mean the data held more than one state, and are treated as an error.
  if (ar.GetBytesRemaining() != 0) AfxThrowArchiveException(CArchiveException::genericException);
}

}  // namespace

std::vector<BYTE> KxStoreCommandConfig(CKxTabWnd& tabs, COrdvale* hub) {
  std::vector<BYTE> bytes = StoreSettings(tabs, hub);
  const uint32_t crc = ConfigCrc(bytes.data(), bytes.size());
  PutLe32(bytes, kConfigCheckTag);
  PutLe32(bytes, crc);
  return bytes;
}

BOOL KxLoadCommandConfig(const BYTE* data, size_t size, CKxTabWnd& tabs, COrdvale* hub, CString& why) {
  why.Empty();
  if (!data || size == 0) {
    why = L"The file is empty.";
    return FALSE;
  }
  if (size > kMaxCommandConfigBytes) {
    why = L"The file is too large.";
    return FALSE;
  }
  size_t body = size;
  // For example, 100 bytes with the tag at 92 give a body of 92 bytes, whose check must equal the
  // value at 96. Without the tag, the whole data is loaded unchecked.
  if (size >= kConfigCheckBytes && Le32(data + size - kConfigCheckBytes) == kConfigCheckTag) {
    body -= kConfigCheckBytes;
    if (ConfigCrc(data, body) != Le32(data + size - 4)) {
      why = L"The file is damaged.";
      return FALSE;
    }
  }
  // A partial load may already have changed the strip or the hub, so the earlier state is kept
  // first.
  const std::vector<BYTE> before = StoreSettings(tabs, hub);
  try {
    LoadSettings(data, body, tabs, hub);
  } catch (const CException& e) {
    why = CDocument::DescribeFailure(&e);
    // Back to what was there: the bytes were made a moment ago by the same classes.
    LoadSettings(before.data(), before.size(), tabs, hub);
    return FALSE;
  }
  return TRUE;
}
