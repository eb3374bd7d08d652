/*
 * Builds commands from their class names. kEntries pairs each name with a cmdMake instantiation.
 * cmdMakeByName scans a table in order and calls the first maker whose name matches exactly.
 */
#include "velmora/commandlib/CommandFactory.h"

#include "velmora/commandlib/DrawCmds.h"
#include "velmora/commandlib/EditSelCmds.h"
#include "velmora/commandlib/IdleCmds.h"
#include "velmora/commandlib/ImageScanCmd.h"
#include "velmora/commandlib/ShapeVariantCmds.h"

#include <cstring>

namespace {

// #Name turns the class name into the table key. The rectangle and arc rows below are written by
// hand so their keys can name other classes.
#define VELMORA_ENTRY(Name) {#Name, &cmdMake<Name>},
const CmdMaker kEntries[] = {
    VELMORA_IDLE_COMMANDS(VELMORA_ENTRY)
    VELMORA_ENTRY(CInterPackCmd)
    VELMORA_ENTRY(CImageScanCmd)
    VELMORA_ENTRY(CGenLineCmd)
    VELMORA_ENTRY(CGenPLineCmd)
    // The rectangle and arc menus run these with their variants' sub-commands.
    {"CGenRectCmd", &cmdMake<CGenRectVariantCmd>},
    {"CGenArcCmd", &cmdMake<CGenArcVariantCmd>},
    VELMORA_ENTRY(CGenCircleCmd)
    VELMORA_ENTRY(CMoveCmd)
    VELMORA_ENTRY(CRotateCmd)
    VELMORA_ENTRY(CDelCmd)
};
#undef VELMORA_ENTRY

}  // namespace

// A null or unknown class name gives null. Matching is case-sensitive and exact.
CCommand* cmdMakeByName(std::span<const CmdMaker> makers, const char* className, int flag, const wchar_t* name) {
  if (!className) return nullptr;
  for (const CmdMaker& m : makers)
    if (std::strcmp(m.className, className) == 0) return m.make(flag, name);
  return nullptr;
}

CCommand* cmdCreateCommand(const char* className, int flag, const wchar_t* name) {
  return cmdMakeByName(kEntries, className, flag, name);
}
