// The layers the program shows are those of the open drawing: after Open, a recent file, the
// command line and New, the database's layers (name, visibility, lock, colour) and the layer
// tabs are exactly the drawing's; a failed open changes none of them; the command configuration
// keeps only the strip's own state.
#include "ShellFixture.h"

#include "geometry/shapes2d/Layer.h"
#include "platform/afx/RecordingDC.h"
#include "velmora/shell/KxTabWnd.h"

#include <functional>
#include <tuple>

namespace {

using LayerState = std::tuple<std::wstring, int, int, uint32_t>;  // name, visible, locked, colour

std::vector<LayerState> Layers() {
  std::vector<LayerState> out;
  for (POSITION pos = gGetDBase()->GetLayerList().GetHeadPosition(); pos;) {
    const CLayer* l = gGetDBase()->GetLayerList().GetNext(pos);
    out.emplace_back(l->GetName().GetString(), l->IsVisible(), l->IsLocked(), l->GetColor());
  }
  return out;
}

class DocumentLayersTest : public ShellTest {
 protected:
  CKxTabWnd* Tabs() { return frame ? frame->GetKxTabWnd() : nullptr; }
  std::vector<std::wstring> TabNames() {
    std::vector<std::wstring> out;
    for (const CString& s : Tabs()->GetTabNames()) out.push_back(s.GetString());
    return out;
  }
  // Adds a layer through the tabs with the attributes given; its index.
  int AddLayer(int visible, int locked, uint32_t colour) {
    const int i = Tabs()->AddLayer(L"");
    CLayer l;
    Tabs()->GetLayerAt(i, l);
    visible ? l.SetVisible() : l.SetInVisible();
    l.SetLock(locked);
    l.SetColor(colour);
    Tabs()->SetLayerAt(i, l);
    return i;
  }
  // A line on the layer at the tab index.
  void LineOn(int index, double y) {
    CDbCurve* c = Line(0, y, 10, y);
    c->SetLayerID(gGetDBase()->GetLayerIDByIndex(index));
    gGetDBase()->AddTail(c);
    doc->SetModifiedFlag();
  }
  // Lines the drawing shows, as the view draws it.
  static size_t LinesDrawn() {
    CRecordingDC dc;
    gGetDBase()->DrawAll(&dc, 0);
    return dc.Count(CRecordingDC::Kind::LineTo) + dc.Count(CRecordingDC::Kind::Polyline);
  }
  // The tabs and layers agree with each other, and the current layer is usable.
  void ExpectTabsShowTheLayers() {
    std::vector<std::wstring> names;
    for (const LayerState& l : Layers()) names.push_back(std::get<0>(l));
    EXPECT_EQ(TabNames(), names);
    const int cur = Tabs()->GetCurLayerIndex();
    ASSERT_LT(cur, int(names.size()));
    CLayer l;
    Tabs()->GetLayerAt(cur, l);
    EXPECT_TRUE(l.IsVisible());
    EXPECT_FALSE(l.IsLocked());
  }
};

}  // namespace

// Two visible layers saved, one hidden afterwards, New without saving, the drawing reopened
// from the recent-file list: both layers are visible again and both lines drawn; saved again,
// the file is byte for byte the one first written.
TEST_F(DocumentLayersTest, ReopeningFromTheRecentListBringsBackTheSavedLayers) {
  Start();
  ASSERT_TRUE(Tabs());
  const int second = AddLayer(1, 0, RGB(200, 0, 0));
  LineOn(0, 0);
  LineOn(second, 5);
  backend.files = {Path("two.vlm")};
  ASSERT_TRUE(doc->FileSaveAs());
  const std::vector<LayerState> saved = Layers();
  ASSERT_EQ(saved.size(), 2u);
  ASSERT_EQ(LinesDrawn(), 2u);

  // Hidden as the layer list does it: the layer off, and with one layer left visible the
  // strip in current-layer-only mode.
  CLayer l;
  Tabs()->GetLayerAt(second, l);
  l.SetInVisible();
  Tabs()->SetLayerAt(second, l);
  Tabs()->SetCurLayerOnly(1);
  EXPECT_EQ(LinesDrawn(), 1u);
  EXPECT_TRUE(doc->IsModified());

  backend.answers = {IDNO};
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  EXPECT_EQ(gGetDBase()->GetCount(), 0);
  EXPECT_EQ(Layers(), (std::vector<LayerState>{{L"Page1", 1, 0, 0}}));
  ExpectTabsShowTheLayers();

  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
  EXPECT_EQ(CString(doc->GetPathName()), CString(Path("two.vlm").c_str()));
  EXPECT_EQ(Layers(), saved);
  ExpectTabsShowTheLayers();
  EXPECT_EQ(LinesDrawn(), 2u);
  EXPECT_FALSE(doc->IsModified());
  // Making the other layer current now keeps both shown: two layers are visible, so the strip
  // is not in current-layer-only mode.
  EXPECT_EQ(Tabs()->IsCurLayerOnly(), 0);
  Tabs()->SetCurLayer(second);
  EXPECT_EQ(LinesDrawn(), 2u);
  Tabs()->SetCurLayer(0);

  doc->SetModifiedFlag();
  backend.files = {Path("again.vlm")};
  ASSERT_TRUE(doc->FileSaveAs());
  EXPECT_TRUE(Bytes(m_dir / "two.vlm") == Bytes(m_dir / "again.vlm"));
}

// Every way of opening a drawing gives its layers exactly, hidden, locked and coloured ones
// included, and tabs to match; the first visible, unlocked layer is current.
TEST_F(DocumentLayersTest, EveryWayOfOpeningShowsTheDrawingsOwnLayers) {
  Start();
  // Page1 (visible), Page2 hidden and blue, Page3 locked and green, Page4 visible.
  AddLayer(0, 0, RGB(0, 0, 255));
  AddLayer(1, 1, RGB(0, 255, 0));
  AddLayer(1, 0, RGB(9, 8, 7));
  for (int i = 0; i < 4; ++i) LineOn(i, i);
  // The first layer hidden too: Page4 is then the first usable one.
  CLayer first;
  Tabs()->GetLayerAt(0, first);
  Tabs()->SetCurLayerOnly(0);
  Tabs()->SetCurLayer(3);
  first.SetInVisible();
  Tabs()->SetLayerAt(0, first);
  backend.files = {Path("four.vlm")};
  ASSERT_TRUE(doc->FileSaveAs());
  const std::vector<LayerState> saved = Layers();
  ASSERT_EQ(saved.size(), 4u);
  Stop();

  struct Way {
    const char* name;
    std::vector<std::string> args;
    std::function<void()> open;
  };
  const std::vector<Way> ways = {
      {"command line", {(m_dir / "four.vlm").string()}, [] {}},
      {"Open",
       {},
       [this] {
         backend.files = {Path("four.vlm")};
         EXPECT_TRUE(doc->FileOpen());
       }},
      {"recent file", {}, [this] { frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Start(false, w.args);
    ASSERT_TRUE(started);
    w.open();
    EXPECT_EQ(CString(doc->GetPathName()), CString(Path("four.vlm").c_str()));
    EXPECT_EQ(Layers(), saved);
    ExpectTabsShowTheLayers();
    EXPECT_EQ(Tabs()->GetCurLayerIndex(), 3);
    EXPECT_EQ(LinesDrawn(), 2u);  // Page3 (locked) and Page4
    Stop();
  }
}

// New after a drawing of three layers starts with one visible layer of its own; an open that
// fails afterwards leaves layers, tabs and the current layer as they were.
TEST_F(DocumentLayersTest, NewStartsWithOneLayerAndAFailedOpenChangesNothing) {
  Start();
  AddLayer(1, 0, RGB(1, 2, 3));
  AddLayer(0, 1, RGB(4, 5, 6));
  LineOn(1, 1);
  ASSERT_EQ(TabNames(), (std::vector<std::wstring>{L"Page1", L"Page2", L"Page3"}));
  backend.answers = {IDNO};
  frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  EXPECT_EQ(Layers(), (std::vector<LayerState>{{L"Page1", 1, 0, 0}}));
  ExpectTabsShowTheLayers();
  EXPECT_EQ(Tabs()->GetCurLayerIndex(), 0);
  // A layer added now is numbered as in any new drawing, with an id of its own.
  const int added = Tabs()->AddLayer(L"");
  EXPECT_EQ(TabNames(), (std::vector<std::wstring>{L"Page1", L"Page2"}));
  EXPECT_NE(gGetDBase()->GetLayerIDByIndex(added), gGetDBase()->GetLayerIDByIndex(0));

  CLayer l;
  Tabs()->GetLayerAt(added, l);
  l.SetVisible();
  l.SetColor(RGB(7, 7, 7));
  Tabs()->SetLayerAt(added, l);
  Tabs()->SetCurLayer(added);
  const std::vector<LayerState> before = Layers();
  const std::vector<std::wstring> tabsBefore = TabNames();
  std::ofstream(m_dir / "junk.vlm", std::ios::binary) << std::string(300, '\x01');
  backend.answers = {IDNO};
  backend.files = {Path("junk.vlm")};
  backend.boxes.clear();
  EXPECT_FALSE(doc->FileOpen());
  EXPECT_EQ(backend.boxes.size(), 2u);  // the save question and the failure
  EXPECT_EQ(Layers(), before);
  EXPECT_EQ(TabNames(), tabsBefore);
  EXPECT_EQ(Tabs()->GetCurLayerIndex(), added);
}

// The command configuration written at exit holds the strip's two words and the commands'
// state, none of the drawing's layers: the next start shows a new drawing's single layer.
TEST_F(DocumentLayersTest, TheCommandConfigurationKeepsNoLayersOfADrawing) {
  Start();
  const int i = AddLayer(1, 0, RGB(10, 20, 30));
  ASSERT_EQ(Tabs()->RenameLayer(i, L"Zebrafish"), i);
  Tabs()->UpdateLayerBar();  // strip hidden: its own state, kept
  LineOn(i, 2);
  backend.files = {Path("zebra.vlm")};
  ASSERT_TRUE(doc->FileSaveAs());
  Stop();
  const std::string cfg = Bytes(m_dir / "Command.cfg");
  ASSERT_FALSE(cfg.empty());
  std::string wide;
  for (char c : std::string("Zebrafish")) wide += std::string{c, '\0'};
  EXPECT_EQ(cfg.find(wide), std::string::npos);
  EXPECT_EQ(cfg.find("Zebrafish"), std::string::npos);

  Start();
  EXPECT_TRUE(Tabs()->IsStripHidden());
  EXPECT_EQ(Layers(), (std::vector<LayerState>{{L"Page1", 1, 0, 0}}));
  ExpectTabsShowTheLayers();
}
