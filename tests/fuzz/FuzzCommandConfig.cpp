// Reads "Command.cfg" as the main frame does at start-up: the check that closes it, the layer
// tab strip's words, then the command hub's settings and each registered command's record. A
// refused file must leave every command's settings as they were, and say why.
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/MemFile.h"
#include "platform/vurode/Accessors.h"
#include "velmora/commands/CommandTable.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/CommandConfig.h"
#include "velmora/shell/KxTabWnd.h"
#include "velmora/shell/ShellCommands.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<BYTE> StoredHub(COrdvale& hub) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    hub.Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

COrdvale* gHub = nullptr;
std::vector<BYTE>* gBaseline = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gRestoreVurodeDefaults();
  gHub = new COrdvale;
  gSetOrdvale(gHub);
  cmdSetShellCommandMaker(&shellMakeCommand);
  cmdRegisterAppCommands();
  cmdRegisterMainCommands();
  gBaseline = new std::vector<BYTE>(StoredHub(*gHub));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CKxTabWnd tabs;
  CString why;
  const bool loaded = KxLoadCommandConfig(data, size, tabs, gHub, why);
  if (!loaded && (why.IsEmpty() || StoredHub(*gHub) != *gBaseline)) std::abort();  // refused, yet changed or unexplained
  if (loaded) {
    // Back to the start for the next input.
    CMemFile base(gBaseline->data(), static_cast<UINT>(gBaseline->size()));
    CArchive ar(&base, CArchive::load);
    gHub->Serialize(ar);
  }
  gRestoreVurodeDefaults();
  gSetOrdvale(gHub);
  return 0;
}
