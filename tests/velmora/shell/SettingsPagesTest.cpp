// The settings pages, headless: every value they show comes from the settings and goes back
// unchanged, each edit lands in its word, refusals name the offending value, and the guide-line
// page's edits are kept or taken back with the page.
#include "ShellFixture.h"

#include "db/Action.h"
#include "db/DbAidLine.h"
#include "platform/vurode/Accessors.h"
#include "platform/afx/Control.h"
#include "platform/afx/Dialog.h"
#include "velmora/shell/SettingsPages.h"
#include "velmora/shell/TabDlg.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {
// Converts degrees to radians: the page holds the curve angle in degrees while the stored word is
// in radians, so 150 on the page is 150 * kRad in the settings.
constexpr double kRad = std::numbers::pi / 180.0;

// Each test starts the shell first, so the settings object, the document, the frame and the
// message-box recorder all exist before any page is built.
class SettingsPagesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Start();
    ASSERT_TRUE(started);
    g = gGetKXGlobal();
  }
  // Every word the General page edits, as one comparable record.
  struct Words {
    double tol, ang;
    int pick, unit, autoSave, minutes, mAxis, showUnit, smooth;
    // The defaulted comparison is exact for every member, so callers zero tol and ang on both
    // sides and compare those two with a tolerance instead.
    bool operator==(const Words&) const = default;
  };
  // The braced list must follow the member order of Words; smooth is read from IsAnimateView, and
  // the centre-line angle is narrowed to int.
  Words Read() const {
    return {gGetCurveDicTol(), gGetCurveDicAng(), g->GetPickRad(),       g->GetUnit(),     g->IsAutoSave(),
            g->GetAutoSaveMinutes(), int(g->GetMAxisAngle()), g->IsShowUnit(), g->IsAnimateView()};
  }
  CKXGlobal* g = nullptr;
};
}  // namespace

TEST_F(SettingsPagesTest, GeneralPageRoundTripsEveryWord) {
  // Values away from the defaults, so a word the page forgets shows.
  gSetCurveDicTol(0.25);
  gSetCurveDicAng(150 * kRad);
  g->SetPickRad(17);
  g->SetUnit(2);
  g->SetAutoSave(TRUE);
  g->SetAutoSaveMinutes(45);
  g->SetMAxisAngle(12);
  g->SetShowUnit(TRUE);
  g->SetAnimateView(FALSE);
  const Words before = Read();

  CDlgSystemSet page;
  // BeginEditing copies the stored words into the page's fields; Ok writes them back and returns 0
  // when accepted or -1 after a refusal box.
  page.BeginEditing();
  EXPECT_FLOAT_EQ(page.m_fTol, 0.25f);
  EXPECT_NEAR(page.m_fAng, 150.0f, 1e-4);
  EXPECT_EQ(page.m_nPickRad, 17);
  EXPECT_EQ(page.m_nUnit, 2);
  // Starting to edit also records the unit in force before editing, here 2.
  EXPECT_EQ(g->GetUnitBefore(), 2);
  EXPECT_EQ(page.m_bAutoSave, 1);
  EXPECT_EQ(page.m_strMinutes, CString(L"45"));
  EXPECT_EQ(page.m_nMAxisAngle, 12u);
  EXPECT_EQ(page.m_bShowUnit, 1);
  EXPECT_EQ(page.m_bSmooth, 0);
  ASSERT_EQ(page.Ok(), 0);
  const Words after = Read();
  // 0.25 is exact in float, but 150 * kRad goes through a float in degrees, hence the looser bound
  // on the angle.
  EXPECT_NEAR(after.tol, before.tol, 1e-7);  // the page holds single precision
  EXPECT_NEAR(after.ang, before.ang, 1e-6);
  // With tol and ang zeroed on both sides, this compares only the integer and flag words exactly.
  EXPECT_EQ(Words({0, 0, after.pick, after.unit, after.autoSave, after.minutes, after.mAxis, after.showUnit, after.smooth}),
            Words({0, 0, before.pick, before.unit, before.autoSave, before.minutes, before.mAxis, before.showUnit,
                   before.smooth}));
  EXPECT_TRUE(backend.boxes.empty());

  // Each edit lands in its own word.
  struct Edit {
    const char* name;
    std::function<void(CDlgSystemSet&)> edit;
    std::function<bool()> landed;
  };
  // Each row changes one field on the page and gives a check that the matching stored word took
  // the new value.
  const Edit edits[] = {
      {"tolerance", [](CDlgSystemSet& p) { p.m_fTol = 0.125f; }, [] { return std::fabs(gGetCurveDicTol() - 0.125) < 1e-7; }},
      {"angle", [](CDlgSystemSet& p) { p.m_fAng = 135.0f; }, [] { return std::fabs(gGetCurveDicAng() - 135 * kRad) < 1e-6; }},
      {"pick radius", [](CDlgSystemSet& p) { p.m_nPickRad = 9; }, [this] { return g->GetPickRad() == 9; }},
      {"unit", [](CDlgSystemSet& p) { p.m_nUnit = 1; }, [this] { return g->GetUnit() == 1; }},
      {"auto-save", [](CDlgSystemSet& p) { p.m_bAutoSave = 0; }, [this] { return !g->IsAutoSave(); }},
      {"minutes", [](CDlgSystemSet& p) { p.m_strMinutes = L"90"; }, [this] { return g->GetAutoSaveMinutes() == 90; }},
      {"centre-line angle", [](CDlgSystemSet& p) { p.m_nMAxisAngle = 60; }, [this] { return g->GetMAxisAngle() == 60u; }},
      {"show unit", [](CDlgSystemSet& p) { p.m_bShowUnit = 0; }, [this] { return !g->IsShowUnit(); }},
      {"smooth", [](CDlgSystemSet& p) { p.m_bSmooth = 1; }, [this] { return g->IsAnimateView() != 0; }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // A fresh page per row starts from the words as the earlier rows left them, so only this row's
    // edit differs from was.
    CDlgSystemSet p;
    p.BeginEditing();
    const Words was = Read();
    e.edit(p);
    ASSERT_EQ(p.Ok(), 0);
    EXPECT_TRUE(e.landed());
    // Nothing else moved.
    Words now = Read(), expect = was;
    int changed = 0;
    changed += std::fabs(now.tol - expect.tol) > 1e-7;
    changed += std::fabs(now.ang - expect.ang) > 1e-6;
    changed += now.pick != expect.pick;
    changed += now.unit != expect.unit;
    changed += now.autoSave != expect.autoSave;
    changed += now.minutes != expect.minutes;
    changed += now.mAxis != expect.mAxis;
    changed += now.showUnit != expect.showUnit;
    changed += now.smooth != expect.smooth;
    // Exactly one word may differ: the edited one; a second change means an edit spilled into
    // another word.
    EXPECT_EQ(changed, 1);
  }
}

TEST_F(SettingsPagesTest, GeneralPageRefusesOutOfRangeValuesInOrder) {
  struct Case {
    const char* name;
    std::function<void(CDlgSystemSet&)> edit;
    // For refused values, the exact text of the single box Ok must show.
    const wchar_t* box;  // null: accepted
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"tolerance 0.5", [](CDlgSystemSet& p) { p.m_fTol = 0.5f; }, nullptr},
      {"tolerance 0.001", [](CDlgSystemSet& p) { p.m_fTol = 0.001f; }, nullptr},
      {"tolerance 0.6", [](CDlgSystemSet& p) { p.m_fTol = 0.6f; }, L"Curve discrete tolerence exceeded on system set."},
      {"tolerance NaN", [nan](CDlgSystemSet& p) { p.m_fTol = nan; }, L"Curve discrete tolerence exceeded on system set."},
      {"angle 120", [](CDlgSystemSet& p) { p.m_fAng = 120.0f; }, nullptr},
      {"angle 180", [](CDlgSystemSet& p) { p.m_fAng = 180.0f; }, nullptr},
      {"angle 119", [](CDlgSystemSet& p) { p.m_fAng = 119.0f; }, L"Curve discrete angle exceeded on system set."},
      {"centre-line 4", [](CDlgSystemSet& p) { p.m_nMAxisAngle = 4; }, L"Axis Angle exceeded on system set."},
      {"centre-line 60", [](CDlgSystemSet& p) { p.m_nMAxisAngle = 60; }, nullptr},
      {"centre-line 61", [](CDlgSystemSet& p) { p.m_nMAxisAngle = 61; }, L"Axis Angle exceeded on system set."},
      {"empty minutes first",
       [](CDlgSystemSet& p) {
         p.m_strMinutes.Empty();
         // Tolerance 9 would be refused as well, yet the box expected is the minutes one, so the
         // minutes check runs before the tolerance check.
         p.m_fTol = 9.0f;
       },
       L"Saving time wouldn't be null!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a centre-line angle of 30, whatever an accepted case before it stored.
    g->SetMAxisAngle(30);
    CDlgSystemSet p;
    p.BeginEditing();
    c.edit(p);
    // Cleared after editing and just before Ok, so only the boxes of this Ok are counted.
    backend.boxes.clear();
    const double tolBefore = gGetCurveDicTol();
    const int r = p.Ok();
    if (c.box) {
      EXPECT_EQ(r, -1);
      ASSERT_EQ(backend.boxes.size(), 1u);
      EXPECT_EQ(backend.boxes[0], c.box);
      // A refusal must store nothing; the tolerance word is the witness.
      EXPECT_EQ(gGetCurveDicTol(), tolBefore);  // nothing stored
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(backend.boxes.empty());
    }
  }
}

TEST_F(SettingsPagesTest, MinutesBoxFilterAndAutoSaveTimer) {
  struct Typed {
    const wchar_t* text;
    const wchar_t* kept;
  };
  // The filter drops a leading zero and anything from the first non-digit on: "0" and "x" give
  // empty, "1x" keeps "1".
  const Typed typed[] = {{L"0", L""}, {L"5", L"5"}, {L"1x", L"1"}, {L"12", L"12"}, {L"x", L""}, {L"", L""}};
  for (const Typed& t : typed) EXPECT_EQ(CDlgSystemSet::FilterMinutes(CString(t.text)), CString(t.kept)) << t.text;
  // Huge numbers stay within a day, so minutes x 60000 ms fits the timer.
  struct Parsed {
    const wchar_t* text;
    int minutes;
  };
  // Empty text gives 3, "00" gives 1, and anything over 1440 is held at 1440, one day.
  const Parsed parsed[] = {{L"", 3}, {L"7", 7}, {L"00", 1}, {L"1440", 1440}, {L"1441", 1440}, {L"99999999999999999999", 1440}};
  for (const Parsed& p : parsed) EXPECT_EQ(CDlgSystemSet::ParseMinutes(CString(p.text)), p.minutes) << p.text;

  CDlgSystemSet page;
  page.BeginEditing();
  page.m_bAutoSave = 1;
  page.m_strMinutes = L"99999999999";
  ASSERT_EQ(page.Ok(), 0);
  // The oversized text is stored as kMaxMinutes, and the frame's auto-save timer is rearmed at
  // once from it.
  EXPECT_EQ(g->GetAutoSaveMinutes(), CDlgSystemSet::kMaxMinutes);
  // The timer period is minutes x 60000 ms; at 1440 minutes that is 86,400,000 ms, which fits a
  // UINT.
  EXPECT_EQ(frame->GetAutoSaveElapse(), UINT(CDlgSystemSet::kMaxMinutes) * 60000u);
  page.m_strMinutes = L"15";
  ASSERT_EQ(page.Ok(), 0);
  // 15 minutes x 60000 = 900000 ms: a second Ok on the same page rearms the timer with the new
  // value.
  EXPECT_EQ(frame->GetAutoSaveElapse(), 900000u);
  // Turning auto-save off kills the timer without restarting it.
  page.m_bAutoSave = 0;
  ASSERT_EQ(page.Ok(), 0);
  // An elapse of 0 shows no timer is running after auto-save is turned off.
  EXPECT_EQ(frame->GetAutoSaveElapse(), 0u);

  // "Default config." takes the settings object's defaults.
  page.m_fTol = 0.3f;
  page.m_nPickRad = 19;
  // Loading defaults rewrites the page's fields only; minutes show as the text "10".
  page.LoadDefaults();
  EXPECT_FLOAT_EQ(page.m_fTol, float(CKXGlobal::GetDefault_Tol()));
  EXPECT_EQ(page.m_nPickRad, CKXGlobal::GetDefault_PickRad());
  EXPECT_EQ(page.m_strMinutes, CString(L"10"));
  EXPECT_EQ(page.m_nMAxisAngle, CKXGlobal::GetDefault_MAxisAngle());
}

TEST_F(SettingsPagesTest, UnitButtonsRedisplayInTheClickedUnitAndKeepTheStoredOne) {
  g->SetUnit(0);
  CDlgSystemSet page;
  page.BeginEditing();
  int shownIn = -1;
  // The callback runs while the settings briefly hold the clicked unit (2), so the page can
  // redisplay in it; afterwards the stored unit is 0 again.
  page.OnUnitClicked(2, [&] { shownIn = g->GetUnit(); });
  EXPECT_EQ(shownIn, 2);
  EXPECT_EQ(g->GetUnit(), 0);
  EXPECT_EQ(page.m_nUnit, 2);
  // The clicked unit stays in m_nUnit and is stored only by Ok.
  ASSERT_EQ(page.Ok(), 0);
  EXPECT_EQ(g->GetUnit(), 2);
}

TEST_F(SettingsPagesTest, GridPageChecksItsKindAndStoresTheWorkArea) {
  CDBase* db = gGetDBase();
  CWorkArea& wa = db->GetWorkArea();
  wa.SetSpaceDx(7.5);
  wa.SetSpaceDy(8.5);
  wa.SetSpaceAngle(33.9);
  wa.SetRadSpace(4.25);
  db->SetGridKind(1);
  db->SetGridFlag(1);
  CGridSetDlg page;
  page.FillFromDrawing();
  EXPECT_EQ(page.m_dSpaceX, 7.5);
  EXPECT_EQ(page.m_dSpaceY, 8.5);
  // The work area's 33.9 degrees shows as 33: the fraction is cut off, not rounded.
  EXPECT_EQ(page.m_nAngle, 33);  // whole degrees
  EXPECT_EQ(page.m_dLineSpace, 4.25);
  EXPECT_EQ(page.m_nKind, 1);
  EXPECT_EQ(page.m_bShowGrid, 1);

  struct Case {
    const char* name;
    int kind;
    double x, y, line;
    int angle;
    const wchar_t* box;
    // Id of the control Ok puts the focus on for a refused value; 0 when the page was accepted.
    UINT focus;
  };
  // Only the fields of the chosen kind are checked: rectangular ignores the line space of 0.1,
  // radial ignores spacings of 0.1.
  const Case cases[] = {
      {"rectangular spacing of 1", 0, 1.0, 5.0, 5.0, 10, L"Error in setting horizontal point space, please reset!", 311},
      {"rectangular vertical 0.5", 0, 5.0, 0.5, 5.0, 10, L"Error in setting vertical point space, please reset!", 294},
      {"rectangular", 0, 2.5, 3.5, 0.1, 0, nullptr, 0},
      {"radial angle 0", 1, 0.1, 0.1, 5.0, 0, L"Error in setting angle, please reset!", 332},
      {"radial angle 360", 1, 0.1, 0.1, 5.0, 360, L"Error in setting angle, please reset!", 332},
      {"radial line space 1", 1, 0.1, 0.1, 1.0, 45, L"Error in setting line space, please reset!", 356},
      {"radial", 1, 0.1, 0.1, 6.0, 359, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.m_nKind = c.kind;
    page.m_dSpaceX = c.x;
    page.m_dSpaceY = c.y;
    page.m_dLineSpace = c.line;
    page.m_nAngle = c.angle;
    // The page asks for the grid hidden while the drawing has it shown, so a refusal leaves the
    // flag at 1 and an acceptance stores 0.
    page.m_bShowGrid = 0;
    db->SetGridFlag(1);
    backend.boxes.clear();
    const int r = page.Ok();
    EXPECT_EQ(page.m_nFocus, c.focus);
    if (c.box) {
      EXPECT_EQ(r, -1);
      ASSERT_EQ(backend.boxes.size(), 1u);
      EXPECT_EQ(backend.boxes[0], c.box);
      EXPECT_EQ(db->GetGridFlag(), 1);
      continue;
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(db->GetGridKind(), c.kind);
    EXPECT_EQ(db->GetGridFlag(), 0);
    // An accepted page stores only the values of its kind, so only those are compared.
    if (c.kind == 0) {
      EXPECT_EQ(wa.GetSpaceDx(), c.x);
      EXPECT_EQ(wa.GetSpaceDy(), c.y);
    } else {
      EXPECT_EQ(wa.GetSpaceAngle(), c.angle);
      EXPECT_EQ(wa.GetRadSpace(), c.line);
    }
  }
  // Each kind's fields come as pairs of ids, the second 1000 above the first, e.g. 311 and 1311.
  EXPECT_EQ(CGridSetDlg::ControlsOf(0), (std::vector<UINT>{311, 1311, 294, 1294}));
  EXPECT_EQ(CGridSetDlg::ControlsOf(1), (std::vector<UINT>{332, 1332, 356, 1356}));
}

// The grid belongs to the drawing: a changed grid marks the document modified, the same one not.
TEST_F(SettingsPagesTest, ChangedGridMarksTheDocumentModified) {
  CGridSetDlg page;
  page.FillFromDrawing();
  doc->SetModifiedFlag(FALSE);
  // An Ok with the values as filled stores the same grid and must leave the document unmodified.
  ASSERT_EQ(page.Ok(), 0);
  EXPECT_FALSE(doc->IsModified()) << "nothing changed";
  page.m_dSpaceX += 2.5;
  ASSERT_EQ(page.Ok(), 0);
  EXPECT_TRUE(doc->IsModified());
  doc->SetModifiedFlag(FALSE);
  // A spacing of 0.5 is refused, and a refused page must not mark the document.
  page.m_dSpaceX = 0.5;  // refused: nothing stored
  EXPECT_EQ(page.Ok(), -1);
  EXPECT_FALSE(doc->IsModified());
  page.m_dSpaceX = 12;
  // Toggling the grid's visibility alone is a change and marks the document.
  page.m_bShowGrid = !page.m_bShowGrid;
  ASSERT_EQ(page.Ok(), 0);
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(SettingsPagesTest, GuideLinesPageEditsAreKeptOnOkAndTakenBackOnCancel) {
  CDBase* db = gGetDBase();
  db->AddTail(new CDbAidLine(10.0, 0, 1));
  db->AddTail(new CDbAidLine(-3.0, 1, 1));
  // In centimetres a stored 10.0 lists as "1.000" and -3.0 as "-0.300": stored coordinates are a
  // tenth of a centimetre.
  g->SetUnit(1);  // the list shows centimetres
  auto lines = [db] {
    std::vector<std::pair<int, double>> out;
    for (POSITION p = db->GetEntityList().GetHeadPosition(); p;)
      if (auto* l = dynamic_cast<CDbAidLine*>(db->GetEntityList().GetNext(p))) out.emplace_back(l->GetOrientation(), l->GetCoord());
    return out;
  };
  const auto seeded = lines();
  {
    CSystemSetDlg page;
    page.BeginEditing();
    // The page opens on orientation 0, listing only the first line.
    EXPECT_EQ(page.GetEntries(), std::vector<CString>{CString(L"1.000")});
    page.SetOrientation(1);
    EXPECT_EQ(page.GetEntries(), std::vector<CString>{CString(L"-0.300")});
    // Modify and Delete without a chosen entry only say so.
    EXPECT_EQ(page.OnModify(), 0);
    EXPECT_EQ(page.OnDelete(), 0);
    EXPECT_EQ(backend.boxes, (std::vector<std::wstring>{L"Please select aid line to delete", L"Please select aid line to delete"}));
    page.m_dValue = 25.0;
    // m_dValue is in stored units: 25.0 lists as "2.500" centimetres.
    EXPECT_EQ(page.OnAdd(), 1);
    EXPECT_EQ(page.GetEntries().back(), CString(L"2.500"));
    page.SelectEntry(0);
    // Choosing an entry loads its stored coordinate, -3.0, not the listed text.
    EXPECT_EQ(page.m_dValue, -3.0);
    page.m_dValue = 4.0;
    EXPECT_EQ(page.OnModify(), 1);
    page.SetOrientation(0);
    // Clearing takes every line of the current orientation and is recorded as one action in the
    // action manager.
    EXPECT_EQ(page.OnClear(), 1);
    EXPECT_TRUE(page.GetEntries().empty());
    EXPECT_EQ(gGetActManager()->GetCurrent()->GetName(), CString(L"清空水平辅助线"));
    // Visibility is written to the database as soon as it is clicked, not at Ok.
    page.OnShowGuideline(0);
    EXPECT_EQ(db->GetDbAidLineVisibility(), 0);
    page.OnShowGuideline(1);
    // Cancel takes back every edit the page made: the adds, the modify, the clear and the
    // visibility change.
    page.Cancel();
  }
  EXPECT_EQ(lines(), seeded);
  // The taken-back actions do not stay behind as redoable steps.
  EXPECT_FALSE(gGetActManager()->CanRedo());
  {
    CSystemSetDlg page;
    page.BeginEditing();
    page.SelectEntry(0);
    EXPECT_EQ(page.OnDelete(), 1);
    EXPECT_EQ(page.Ok(), 0);
    // Ok accepts the page; Commit keeps its actions, so the deletion stays and is the current
    // action.
    page.Commit();
  }
  EXPECT_EQ(gGetActManager()->GetCurrent()->GetName(), CString(L"DeleteAid Line"));
  EXPECT_EQ(lines(), (std::vector<std::pair<int, double>>{{1, -3.0}}));
}

namespace {
// The Afx user helpers take raw handles; a missing page or control gives a null handle, so the
// helper fails instead of crashing.
HWND Item(CWnd* page, UINT id) {
  CWnd* w = page ? page->GetDlgItem(int(id)) : nullptr;
  return w ? w->m_hWnd : nullptr;
}
// Ends a modal run that a failed check left open, so a failure cannot hang the test.
struct EndUnlessClosed {
  CDialog& dialog;
  bool closed = false;
  ~EndUnlessClosed() {
    if (!closed) dialog.EndDialog(IDABORT);
  }
};
// Returns empty text when the control does not exist.
CString Text(CWnd* page, UINT id) {
  CString s;
  if (CWnd* w = page->GetDlgItem(int(id))) w->GetWindowText(s);
  return s;
}
}  // namespace

TEST_F(SettingsPagesTest, SheetShowsThePagesAndStoresWhatTheUserChanged) {
  g->SetUnit(0);
  gSetCurveDicTol(0.01);
  g->SetAutoSave(FALSE);
  g->SetPickRad(5);
  CDBase* db = gGetDBase();
  db->AddTail(new CDbAidLine(10.0, 0, 1));
  int ran = 0;
  std::vector<std::wstring> titles;
  // The modal driver stands in for the dialog's message loop and gets the running dialog; the
  // previous driver is returned and put back after the run.
  auto prev = CDialog::SetModalDriver([&](CDialog& d) {
    EndUnlessClosed guard{d};
    ++ran;
    auto* sheet = dynamic_cast<CKxPropertySheet*>(&d);
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < sheet->GetPageCount(); ++i) titles.push_back(sheet->GetTitle(i).GetString());
    // GetLit is the index of the page in front: 0 at opening here, 2 after the grid page refused
    // in the test below.
    EXPECT_EQ(sheet->GetLit(), 0);
    // Page order, as the titles show: 0 Ostrand, 1 GuideLines, 2 Grid, 3 General.
    auto* general = dynamic_cast<CDlgSystemSet*>(sheet->GetPage(3));
    auto* guide = dynamic_cast<CSystemSetDlg*>(sheet->GetPage(1));
    ASSERT_TRUE(general && general->m_hWnd && guide && guide->m_hWnd);
    // The stored values are on show, the tolerance in the unit in force.
    EXPECT_EQ(Text(general, setid::kTol), CString(L"0.01000 mm"));
    EXPECT_EQ(general->IsDlgButtonChecked(setid::kMM), BST_CHECKED);
    EXPECT_FALSE(general->GetDlgItem(setid::kPick)->IsWindowEnabled());  // the slider took its place
    // Inches: every page is shown in inches, and the tolerance typed in inches.
    ASSERT_TRUE(AfxUserClick(Item(general, setid::kInch)));
    EXPECT_EQ(g->GetUnit(), 0);
    // 0.01 mm redisplays as 0.00039 in (0.01 / 25.4 = 0.0003937), while the stored unit stays 0
    // until OK.
    EXPECT_EQ(Text(general, setid::kTol), CString(L"0.00039 in"));
    // The typed 0.01 in is stored at OK as 0.254 mm, checked after the run.
    ASSERT_TRUE(AfxUserEditText(Item(general, setid::kTol), L"0.01"));
    ASSERT_TRUE(AfxUserClick(Item(general, setid::kAutoSave)));
    // Typing "2x" is filtered in the box itself, leaving "2".
    ASSERT_TRUE(AfxUserEditText(Item(general, setid::kMinutes), L"2x"));
    EXPECT_EQ(Text(general, setid::kMinutes), CString(L"2"));
    auto* slider = dynamic_cast<CKXSliderEdit*>(general->GetDlgItem(setid::kPickSlider));
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(AfxUserSetPos(slider->Slider().m_hWnd, 12));
    // Guide lines: the list shows inches; move the first line to 1 in.
    ASSERT_TRUE(AfxUserSelect(Item(guide, setid::kList), 0));
    EXPECT_EQ(guide->GetSelection(), 0);
    ASSERT_TRUE(AfxUserEditText(Item(guide, setid::kValue), L"1"));
    // The line's new value, 1 in, is stored as 25.4 when the sheet is accepted.
    ASSERT_TRUE(AfxUserClick(Item(guide, setid::kModify)));
    // closed is true only when the OK click went through; otherwise the guard aborts the dialog.
    guard.closed = AfxUserClick(Item(&d, IDOK));
  });
  const INT_PTR r = RunSettingsSheet(frame);
  CDialog::SetModalDriver(prev);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Ostrand", L"GuideLines", L"Grid", L"General"}));
  // The unit clicked in the sheet, inches, is stored as 2 only at OK.
  EXPECT_EQ(g->GetUnit(), 2);
  EXPECT_NEAR(gGetCurveDicTol(), 0.254, 1e-6);
  EXPECT_TRUE(g->IsAutoSave());
  EXPECT_EQ(g->GetAutoSaveMinutes(), 2);
  // 2 minutes x 60000 ms = 120000 ms: OK rearms the auto-save timer.
  EXPECT_EQ(frame->GetAutoSaveElapse(), 120000u);
  auto* line = dynamic_cast<CDbAidLine*>(db->GetEntityList().GetTail());
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->GetCoord(), 25.4, 1e-9);
  EXPECT_EQ(gGetActManager()->GetCurrent()->GetName(), CString(L"UpdateAid Line"));
}

TEST_F(SettingsPagesTest, ARefusedGridValueKeepsTheSheetOpenAndCancelTakesTheGuideLinesBack) {
  CDBase* db = gGetDBase();
  db->AddTail(new CDbAidLine(10.0, 1, 1));
  db->GetWorkArea().SetSpaceDx(6.0);
  std::vector<int> lit;
  auto prev = CDialog::SetModalDriver([&](CDialog& d) {
    EndUnlessClosed guard{d};
    auto* sheet = dynamic_cast<CKxPropertySheet*>(&d);
    ASSERT_NE(sheet, nullptr);
    auto* grid = dynamic_cast<CGridSetDlg*>(sheet->GetPage(2));
    auto* guide = dynamic_cast<CSystemSetDlg*>(sheet->GetPage(1));
    ASSERT_TRUE(grid && guide);
    // The grid page was filled from the work area; rectangular enables its spacings only.
    EXPECT_EQ(Text(grid, setid::kSpaceX), CString(L"6.000"));
    EXPECT_TRUE(grid->GetDlgItem(setid::kSpaceX)->IsWindowEnabled());
    EXPECT_FALSE(grid->GetDlgItem(setid::kLineSpace)->IsWindowEnabled());
    // The radial kind disables the spacings and enables the angle, the reverse of rectangular.
    ASSERT_TRUE(AfxUserClick(Item(grid, setid::kRadial)));
    EXPECT_FALSE(grid->GetDlgItem(setid::kSpaceX)->IsWindowEnabled());
    EXPECT_TRUE(grid->GetDlgItem(setid::kAngle)->IsWindowEnabled());
    ASSERT_TRUE(AfxUserClick(Item(grid, setid::kRect)));
    // A horizontal spacing of 1 is refused by the grid page at OK.
    ASSERT_TRUE(AfxUserEditText(Item(grid, setid::kSpaceX), L"1"));
    // A vertical guide line added on the way.
    ASSERT_TRUE(AfxUserClick(Item(guide, setid::kVer)));
    ASSERT_TRUE(AfxUserEditText(Item(guide, setid::kValue), L"42"));
    ASSERT_TRUE(AfxUserClick(Item(guide, setid::kAdd)));
    EXPECT_EQ(db->GetCount(), 2);
    // The refused value keeps the sheet open with the grid page in front and one box shown.
    ASSERT_TRUE(AfxUserClick(Item(&d, IDOK)));
    lit.push_back(sheet->GetLit());
    // Cancel after the refusal must take back the guide line the sheet added.
    guard.closed = AfxUserClick(Item(&d, IDCANCEL));
  });
  // Through the menu item, as the user opens it.
  EXPECT_TRUE(Command(32837));
  CDialog::SetModalDriver(prev);
  EXPECT_EQ(lit, std::vector<int>{2});
  EXPECT_EQ(backend.boxes, std::vector<std::wstring>{L"Error in setting horizontal point space, please reset!"});
  // The refused spacing never reached the work area.
  EXPECT_EQ(db->GetWorkArea().GetSpaceDx(), 6.0);
  EXPECT_EQ(db->GetCount(), 1);
  // The taken-back add leaves no redoable action.
  EXPECT_FALSE(gGetActManager()->CanRedo());
}

TEST_F(SettingsPagesTest, TabDialogShowsOnePageAtATimeAndClosesOnOkWhateverThePagesSay) {
  // Registered before the tab dialog is built and run.
  CTabDlg::RegisterTemplate();
  gSetCurveDicAng(170 * kRad);
  gGetDBase()->GetWorkArea().SetSpaceDx(6.0);
  std::vector<int> shown;
  auto prev = CDialog::SetModalDriver([&](CDialog& d) {
    EndUnlessClosed guard{d};
    auto* dlg = dynamic_cast<CTabDlg*>(&d);
    ASSERT_NE(dlg, nullptr);
    CWnd* tab = dlg->GetDlgItem(CTabDlg::kTab);
    ASSERT_NE(tab, nullptr);
    CDlgSystemSet& general = dlg->General();
    CGridSetDlg& grid = dlg->Grid();
    ASSERT_TRUE(general.m_hWnd && grid.m_hWnd);
    // Inside the tab control, below its band of tabs.
    CRect r;
    general.GetWindowRect(&r);
    tab->ScreenToClient(&r);
    // The page sits kInset inside the tab control's client area, and below the band of tabs by
    // kTabBand plus the inset.
    EXPECT_EQ(r.left, CTabDlg::kInset);
    EXPECT_EQ(r.top, CTabDlg::kTabBand + CTabDlg::kInset);
    // Records which page is visible: 0 general, 1 grid, -1 neither.
    shown.push_back(general.IsWindowVisible() ? 0 : grid.IsWindowVisible() ? 1 : -1);
    ASSERT_TRUE(AfxUserEditText(Item(&general, setid::kAng), L"150"));
    ASSERT_TRUE(AfxUserSelect(tab->m_hWnd, 1));
    shown.push_back(general.IsWindowVisible() ? 0 : grid.IsWindowVisible() ? 1 : -1);
    EXPECT_EQ(Text(&grid, setid::kSpaceX), CString(L"6.000"));
    // A spacing of 1 is refused, yet the dialog still closes with IDOK: the angle is stored, the
    // spacing is not, and one box is shown.
    ASSERT_TRUE(AfxUserEditText(Item(&grid, setid::kSpaceX), L"1"));
    guard.closed = AfxUserClick(Item(&d, IDOK));
  });
  CTabDlg dlg(frame);
  const INT_PTR r = dlg.DoModal();
  CDialog::SetModalDriver(prev);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(shown, (std::vector<int>{0, 1}));
  EXPECT_NEAR(gGetCurveDicAng(), 150 * kRad, 1e-6);
  EXPECT_EQ(gGetDBase()->GetWorkArea().GetSpaceDx(), 6.0);
  EXPECT_EQ(backend.boxes, std::vector<std::wstring>{L"Error in setting horizontal point space, please reset!"});
}
