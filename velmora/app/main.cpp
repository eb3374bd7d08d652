// The Velmora program: the shell's application object on the Qt window backend.
#include "platform/afx/WinApp.h"
#include "velmora/app/ShellDialogs.h"
#include "velmora/app/Startup.h"
#include "sockwell/PlugInCalls.h"
#include "velmora/shell/DraftonApp.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  if (!velmora::app::DisplayAvailable()) {
    std::fprintf(stderr, "No display to show Velmora on: start it under a virtual one with 'xvfb-run -a %s'.\n",
                 argv[0]);
    return 1;
  }
  // A start that waits on a plug-in module for good is ended and begins again without it.
  sockwell::SetRestartAfterHungStart(true);
  // The application object releases and unloads the plug-in modules when it goes: that must
  // happen while the modules' own static objects still exist, which the process's exit would
  // destroy first (they were made after any static object of the program). So it lives in main.
  CDraftonApp theApp;
  QApplication qt(argc, argv);
  int rc = 0;
  {
    velmora::app::CProgramSession session;
    velmora::app::InstallShellDialogs();
    rc = AfxWinMain(argc, argv);
    velmora::app::RemoveShellDialogs();
  }
  return rc;
}
