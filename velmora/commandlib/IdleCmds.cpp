/*
 * Shows the hub's not-available text, ends at once, returns 0.
 */
#include "velmora/commandlib/IdleCmds.h"

#include "velmora/ordvale/Ordvale.h"

int CIdleCmd::StartUp(int sub) {
  CEditCmd::StartUp(sub);
  Prompt(hubNotAvailable(this).GetString());
  Cancel();
  return 0;
}
