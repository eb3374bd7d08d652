// "Tip of the Day": the tip list and its pictures, Prev and Next at the ends, the dialog's width
// with and without a picture, and "Show tips at start" kept in the settings.
#include "GifTestImages.h"

#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/win/Resource.h"
#include "velmora/dialogs/AboutboxHelpPrompt.h"
#include "velmora/shell/Launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {
// Each test gets new shared settings, a picture decoder for the test GIFs, the tip pictures
// registered and seed 7, which is set before any dialog exists so every OnInitDialog in these
// tests draws the same first tip.
class TipPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNewKXGlobal();
    velmora::win::SetPictureDecoder(giftest::DecodeWritten);
    KxRegisterTipPictures();
    CAboutboxHelpPrompt::SetSeed(7);
  }
  // Clears the decoder and restores the shared defaults, so later tests outside this fixture see
  // neither.
  void TearDown() override {
    velmora::win::SetPictureDecoder(nullptr);
    gRestoreVurodeDefaults();
  }
};
}  // namespace

// This test has no fixture, so nothing is registered: it checks only the tip table and the
// number-to-picture lookup.
TEST(TipTexts, CountOrderAndPictures) {
  const auto& tips = KxTipTexts();
  ASSERT_EQ(tips.size(), 83u);
  for (size_t i = 0; i < tips.size(); ++i) {
    // The length check comes first, so a tip shorter than two characters is never read past its
    // end.
    const bool breakFirst = tips[i].GetLength() >= 2 && tips[i].GetString()[0] == L'\r' && tips[i].GetString()[1] == L'\n';
    EXPECT_EQ(breakFirst, i != 81) << i;
  }
  EXPECT_EQ(tips[1], CString(L"\r\nCTRL+Z to Undo; CTRL+Y to Redo."));
  std::set<UINT> ids;
  int withPicture = 0;
  // KxTipPicture takes tip numbers from 1 while KxTipTexts is indexed from 0, so number 3 (picture
  // 1046) is text index 2, the one the dialog test shows with a picture.
  for (int n = 1; n <= 83; ++n)
    if (UINT id = KxTipPicture(n)) {
      ++withPicture;
      EXPECT_GE(id, 1046u);
      EXPECT_LE(id, 1099u);
      // set::insert reports false in .second for an id already present, so two tips sharing one
      // picture fail here.
      EXPECT_TRUE(ids.insert(id).second) << "picture used twice: " << id;
    }
  EXPECT_EQ(withPicture, 53);
  EXPECT_EQ(KxTipPicture(3), 1046u);
  EXPECT_EQ(KxTipPicture(83), 1099u);
  EXPECT_EQ(KxTipPicture(1), 0u);
  EXPECT_EQ(KxTipPicture(84), 0u);
}

// At the ends, Prev at index 0 stays at 0 while Next at index 82 wraps to 0.
TEST_F(TipPromptTest, PrevStopsAtTheFirstTipNextWrapsToIt) {
  CAboutboxHelpPrompt dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  ASSERT_EQ(dlg.GetTipCount(), 83);
  const int first = dlg.GetCurrentTip();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 83);
  // The same seed draws the same first tip.
  CAboutboxHelpPrompt again;
  ASSERT_TRUE(again.OnInitDialog());
  EXPECT_EQ(again.GetCurrentTip(), first);
  dlg.ShowTip(0);
  dlg.OnPrev();
  EXPECT_EQ(dlg.GetCurrentTip(), 0);
  EXPECT_EQ(dlg.GetTipText(), KxTipTexts()[0]);
  dlg.OnNext();
  EXPECT_EQ(dlg.GetCurrentTip(), 1);
  dlg.ShowTip(82);
  dlg.OnNext();
  EXPECT_EQ(dlg.GetCurrentTip(), 0);
  dlg.OnPrev();
  EXPECT_EQ(dlg.GetCurrentTip(), 0);
  // Through the command ids, as the buttons send them.
  dlg.OnCmdMsg(IDC_TIP_NEXT, CN_COMMAND, nullptr, nullptr);
  dlg.OnCmdMsg(IDC_TIP_NEXT, CN_COMMAND, nullptr, nullptr);
  dlg.OnCmdMsg(IDC_TIP_PREV, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(dlg.GetCurrentTip(), 1);
}

// The width follows the picture: full when one is shown, collapsed otherwise, checked at both ends
// of the list and beside a pictured tip.
TEST_F(TipPromptTest, PicturesWidenTheDialogAndTipsWithoutCollapseIt) {
  CAboutboxHelpPrompt dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  ASSERT_LT(dlg.GetCollapsedWidth(), dlg.GetFullWidth());
  struct Case { int index; bool picture; } cases[] = {{0, false}, {2, true}, {3, false}, {4, true}, {81, false}, {82, true}};
  for (const Case& c : cases) {
    dlg.ShowTip(c.index);
    EXPECT_EQ(bool(dlg.IsPictureShown()), c.picture) << c.index;
    EXPECT_EQ(dlg.GetWidth(), c.picture ? dlg.GetFullWidth() : dlg.GetCollapsedWidth()) << c.index;
  }
  // Tip 3's animation is loaded and its first frame drawn.
  dlg.ShowTip(2);
  EXPECT_GT(dlg.GetPicture().GetFrameCount(), 1u);
  EXPECT_EQ(dlg.GetPicture().GetSize(), CSize(120, 80));
  // The text area asks for no cursor of its own (0), while the picture area asks for the hand
  // cursor.
  EXPECT_EQ(dlg.CursorFor(IDC_TIP_TEXT), 0u);
  dlg.GetPicture().Stop();
  EXPECT_EQ(dlg.CursorFor(IDC_TIP_PICTURE), UINT(IDC_HAND_CURSOR));
  EXPECT_TRUE(dlg.SwallowsTextClick(WM_LBUTTONDBLCLK));
  EXPECT_FALSE(dlg.SwallowsTextClick(WM_MOUSEMOVE));
  // A picture that cannot be read shows nothing, and the dialog keeps to its text.
  const BYTE junk[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  // Bytes that cannot be decoded are registered under tip 3's picture id, so the next ShowTip(2)
  // shows no picture, has zero frames and keeps the collapsed width.
  velmora::win::RegisterDataResource(KxTipPicture(3), L"GIF",
                                     std::vector<BYTE>(std::begin(junk), std::end(junk)));
  dlg.ShowTip(2);
  EXPECT_FALSE(dlg.IsPictureShown());
  EXPECT_EQ(dlg.GetWidth(), dlg.GetCollapsedWidth());
  EXPECT_EQ(dlg.GetPicture().GetFrameCount(), 0u);
}

// TRUE, FALSE, TRUE checks both directions: the dialog reads the stored flag into m_bStartup, the
// box is flipped, and closing through IDC_TIP_CLOSE must write the flipped value back.
TEST_F(TipPromptTest, ShowAtStartRoundTripsThroughTheSettings) {
  for (BOOL stored : {TRUE, FALSE, TRUE}) {
    gGetKXGlobal()->SetShowTips(stored);
    CAboutboxHelpPrompt dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_bStartup, stored);
    dlg.m_bStartup = !stored;
    dlg.OnCmdMsg(IDC_TIP_CLOSE, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(dlg.IsClosed());
    EXPECT_EQ(gGetKXGlobal()->IsShowTips(), !stored);
  }
}

TEST(TipPrompt, WithoutSettingsInitialisationFails) {
  // Without the shared settings OnInitDialog fails; the defaults are restored afterwards, as this
  // test has no fixture to do it.
  gSetKXGlobal(nullptr);
  CAboutboxHelpPrompt dlg;
  EXPECT_FALSE(dlg.OnInitDialog());
  gRestoreVurodeDefaults();
}

// The tools are the desktop's usual programs as the PATH has them; without any, or without a
// browser for the pages, nothing starts and the answer says so.
TEST(Launcher, ToolsAndPagesNeedTheirProgramsOnThePath) {
  namespace fs = std::filesystem;
  // PATH is replaced by this fresh folder, so lookups see only the scripts written here.
  const fs::path dir = fs::temp_directory_path() / ("velmora-path-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  // Each program is a shell script that exits 0, given owner read, write and execute so it counts
  // as runnable.
  auto program = [&dir](const char* name) {
    const fs::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\nexit 0\n";
    fs::permissions(p, fs::perms::owner_all);
  };
  ::setenv("PATH", dir.c_str(), 1);
  gSetApplicationPath(CString::FromUtf8(dir.string()));
  EXPECT_EQ(KxFindProgram({"kcalc"}), "");
  EXPECT_FALSE(KxOpenTool(ID_TOOL_CALCULATOR));
  EXPECT_FALSE(KxOpenHelp()) << "no xdg-open";
  program("kcalc");
  program("xdg-open");
  // A directory with a program's name must not be found as one.
  fs::create_directories(dir / "gedit");  // a folder is no program
  // A missing name in the list is skipped and one that exists is returned.
  EXPECT_EQ(KxFindProgram({"gnome-calculator", "kcalc"}), "kcalc");
  EXPECT_EQ(KxFindProgram({"gedit"}), "");
  EXPECT_TRUE(KxOpenTool(ID_TOOL_CALCULATOR));
  EXPECT_FALSE(KxOpenTool(ID_TOOL_NOTEPAD));
  // BROWSER is unset so only the PATH decides whether a browser exists; it is put back afterwards
  // only if it had been set.
  const char* oldBrowser = std::getenv("BROWSER");
  const std::string savedBrowser = oldBrowser ? oldBrowser : "";
  ::unsetenv("BROWSER");
  EXPECT_FALSE(KxOpenWebHelp()) << "xdg-open without a browser shows nothing";
  program("firefox");
  EXPECT_TRUE(KxOpenWebHelp());
  if (oldBrowser) ::setenv("BROWSER", savedBrowser.c_str(), 1);
  ::setenv("PATH", saved.c_str(), 1);
  std::error_code ec;
  fs::remove_all(dir, ec);
  gRestoreVurodeDefaults();
}

TEST(Launcher, HelpToolsAndWebGoThroughTheLauncher) {
  std::vector<KxLaunchRequest> asked;
  // The recording launcher answers TRUE and starts nothing; unknown tool 12345 is refused before
  // reaching it, so six calls leave five requests.
  KxSetLauncher([&](const KxLaunchRequest& r) {
    asked.push_back(r);
    return TRUE;
  });
  gSetApplicationPath(L"/opt/velmora");
  EXPECT_TRUE(KxOpenHelp());
  EXPECT_TRUE(KxOpenTool(ID_TOOL_CALCULATOR));
  EXPECT_TRUE(KxOpenTool(ID_TOOL_NOTEPAD));
  EXPECT_TRUE(KxOpenTool(ID_TOOL_PAINT));
  EXPECT_FALSE(KxOpenTool(12345));
  EXPECT_TRUE(KxOpenWebHelp());
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(asked[0].kind, KxLaunchRequest::Document);
  EXPECT_EQ(asked[0].target, L"/opt/velmora/help");  // no index.html there: the folder
  EXPECT_EQ(asked[1].kind, KxLaunchRequest::Program);
  EXPECT_EQ(asked[4].kind, KxLaunchRequest::Url);
  KxSetLauncher(nullptr);
  // The default launcher refuses an empty target and a program that does not exist.
  EXPECT_FALSE(KxLaunch({KxLaunchRequest::Document, L""}));
  EXPECT_FALSE(KxLaunch({KxLaunchRequest::Program, L"velmora-no-such-program-here"}));
  gRestoreVurodeDefaults();
}
