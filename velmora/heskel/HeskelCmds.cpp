/*
 * Gives the disabled Heskel commands their few answers, and builds a command from a class name
 * through a fixed table pairing each name with its maker.
 */
#include "velmora/heskel/HeskelCmds.h"

#include "velmora/commandlib/CommandFactory.h"
#include "velmora/heskel/ToolCmd.h"
#include "platform/afx/CmdTarget.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/ordvale/QMessage.h"


int CToolNodeCmd::OnUpdateMessage(QMessage* msg, CCmdUI* ui) {
  // Only a node-edit message that has a UI target is answered: the item is greyed, and 1 says it
  // was handled.
  if (!msg || !ui || msg->type != QMessage::kNodeEdit) return 0;
  ui->Enable(FALSE);
  return 1;
}

int CTextInputCmd::StartUp(int sub) {
  CEditCmd::StartUp(sub);
  Prompt(hubNotAvailable(this).GetString());
  // Ends as soon as the prompt is shown.
  Cancel();
  return 0;
}

CCommand* hskCreateCommand(const char* className, int flag, const wchar_t* name) {
  static const CmdMaker kEntries[] = {
      {"CToolCmd", &cmdMake<CToolCmd>},         {"CToolNodeCmd", &cmdMake<CToolNodeCmd>},
      {"CTextMainCmd", &cmdMake<CTextMainCmd>}, {"CGraphLibCmd", &cmdMake<CGraphLibCmd>},
      {"CTextInputCmd", &cmdMake<CTextInputCmd>},
  };
  return cmdMakeByName(kEntries, className, flag, name);
}
