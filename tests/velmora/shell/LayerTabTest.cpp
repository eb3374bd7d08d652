// The layer tab strip under the view and the splitter's layer access: tab geometry drawn through
// a recording device context, scrolling, the accessor table on a drawing whose layer ids differ
// from their indexes, deleting with undo, switching layers by clicking a tab.
#include "ShellFixture.h"

#include <algorithm>

#include "db/Action.h"
#include "platform/afx/Archive.h"
#include "platform/afx/MemFile.h"
#include "platform/afx/RecordingDC.h"
#include "platform/panlet/BarAccessors.h"
#include "velmora/shell/KxTabWnd.h"

namespace {

// Each test starts the shell, takes the frame's tab window and the drawing database, and resets
// the tabs, so every case begins from the document's layers as they stand.
struct LayerTabTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    Start();
    ASSERT_TRUE(started);
    tabs = frame->GetKxTabWnd();
    ASSERT_NE(tabs, nullptr);
    db = gGetDBase();
    // What the layer command does when the document's layers change.
    tabs->ResetLayers();
  }
  // Layers named as given (the first renamed from "Page1").
  void MakeLayers(std::initializer_list<const wchar_t*> names) {
    // Each name has an index. A new layer is added only when that index is past the current count,
    // so layers that already exist are reused and renamed. RenameLayer answers the index on
    // success, so a name another layer already holds fails the assertion.
    int i = 0;
    for (const wchar_t* name : names) {
      if (i >= tabs->GetLayerCount()) {
        // The name given here is not used: as the numbering test shows, AddLayer picks its own
        // "PageN" name.
        ASSERT_GE(tabs->AddLayer(L""), 0);
      }
      ASSERT_EQ(tabs->RenameLayer(i, name), i);
      ++i;
    }
  }
  // Sets the line's layer by id, looked up from the index, because ids differ from indexes. The x
  // span index..index+1 keeps each layer's line distinct. The entity is returned so tests can
  // check Contains across deletion, undo and redo.
  CDbEntity* OnLayer(int index) {
    CDbCurve* line = Line(index, 0, index + 1, 1);
    line->SetLayerID(db->GetLayerIDByIndex(index));
    db->AddTail(line);
    return line;
  }
  // Reads the names from the database rather than from the tabs, so checks see what the document
  // holds.
  std::vector<CString> LayerNames() const {
    std::vector<CString> out;
    for (int i = 0; i < db->GetLayerCount(); ++i) out.push_back(db->GetLayerAt(i)->GetName());
    return out;
  }
  CKxTabWnd* tabs = nullptr;
  CDBase* db = nullptr;
};

TEST_F(LayerTabTest, TabsAreSlantedPolylinesPlacedAfterTheButtonsWithTheirNames) {
  MakeLayers({L"A", L"Layer two", L"Cut"});
  CKxWndTab* strip = tabs->GetTabStrip();
  ASSERT_NE(strip, nullptr);
  // The recording context keeps each drawing call with its points, text and font instead of
  // painting, so the test compares coordinates.
  CRecordingDC dc;
  strip->Draw(&dc);
  // Tab widths: text width plus both margins, as the device measures.
  const int cw = 7;  // the recording context's character width
  // For example, "Layer two" has nine characters: 9 × 7 + 6 = 69 pixels.
  const std::vector<int> widths = {1 * cw + 6, 9 * cw + 6, 3 * cw + 6};
  EXPECT_EQ(strip->GetTabWidths(), widths);

  // h is the strip's lowest drawn row and e the horizontal run of a tab's slant. If h were 14,
  // then e = 7, and a 13-pixel tab at x would run from (x,0) to (x+7,14) to (x+20,14). It would
  // then stop at (x+23,7), or rise to (x+27,0) if it is the last tab.
  const int h = strip->GetLayoutHeight() - 1, e = h / 2;
  std::vector<std::vector<CPoint>> expected;
  int x = CKxWndTab::kButtonAreaWidth;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int w = widths[i];
    const bool last = i + 1 == widths.size();
    expected.push_back({CPoint(x, 0), CPoint(x + e, h), CPoint(x + e + w, h),
                        last ? CPoint(x + 2 * e + w, 0) : CPoint(x + e + w + e / 2, e)});
    // Tabs start e + w apart, so each overlaps the next by one slant.
    x += e + w;
  }
  std::vector<std::vector<CPoint>> tabsDrawn;
  std::vector<std::pair<CPoint, std::wstring>> texts;
  for (const auto& call : dc.GetCalls()) {
    // Only four-point polylines are tab outlines. Other polylines the strip draws are ignored.
    if (call.kind == CRecordingDC::Kind::Polyline && call.points.size() == 4) tabsDrawn.push_back(call.points);
    if (call.kind == CRecordingDC::Kind::TextOut) texts.push_back({call.points[0], call.text});
  }
  EXPECT_EQ(tabsDrawn, expected);
  ASSERT_EQ(texts.size(), 3u);
  // A tab's text starts past its left slant and the text margin, one pixel below the top.
  EXPECT_EQ(texts[1].first, CPoint(expected[1][0].x + e + CKxWndTab::kTextMargin, 1));
  EXPECT_EQ(texts[1].second, L"Layer two");
  // The names in "MS Sans Serif" two pixels less high than the strip.
  for (const auto& call : dc.GetCalls())
    if (call.kind == CRecordingDC::Kind::TextOut) {
      ASSERT_NE(call.font, nullptr);
      EXPECT_EQ(std::wstring(call.font->LogFont().lfFaceName), L"MS Sans Serif");
      EXPECT_EQ(call.font->LogFont().lfHeight, strip->GetLayoutHeight() - 2);
    }
  // The current tab (the first, after the reset) is filled.
  size_t fills = 0;
  for (const auto& call : dc.GetCalls())
    if (call.kind == CRecordingDC::Kind::FillSolidRect && call.points[0].x == expected[0][0].x + e) ++fills;
  EXPECT_EQ(fills, 1u);
  // The top line runs across the strip first.
  const auto& calls = dc.GetCalls();
  const auto firstLine = std::find_if(calls.begin(), calls.end(),
                                      [](const CRecordingDC::Call& c) { return c.kind == CRecordingDC::Kind::LineTo; });
  ASSERT_NE(firstLine, calls.end());
  EXPECT_EQ(firstLine->points[0], CPoint(0, 0));
  EXPECT_EQ(firstLine->points[1].y, 0);
  // The line must be among the first three calls, before any tab is drawn.
  EXPECT_LT(firstLine - calls.begin(), 3);
}

TEST_F(LayerTabTest, ScrollingMovesByThirtyPixelsWhileTheTabsOverflowAndHidesTabsBehindTheButtons) {
  CKxWndTab* strip = tabs->GetTabStrip();
  // Twelve added layers give thirteen tabs, far wider than the strip set below.
  for (int i = 0; i < 12; ++i) ASSERT_GE(tabs->AddLayer(L""), 0);
  // A narrow strip: 200 pixels, so 72 of them show tabs.
  strip->MoveWindow(0, 0, 200, 15);
  CRecordingDC dc;
  strip->Draw(&dc);
  const int e = (strip->GetLayoutHeight() - 1) / 2;
  int total = 0;
  // Each tab adds w + e to the run, matching how far apart tab starts are in the geometry test.
  for (int w : strip->GetTabWidths()) total += w + e;
  // At offset zero there is nothing to scroll back to. Each MoveLeft press raises the offset by
  // 30.
  EXPECT_FALSE(strip->CanScrollRight());
  int steps = 0;
  // The step cap ends the loop if CanScrollLeft never turns false.
  while (strip->CanScrollLeft() && steps < 100) {
    strip->PressButton(CKxWndTab::kMoveLeft);
    ++steps;
    EXPECT_EQ(strip->GetScrollOffset(), 30 * steps);
  }
  // Independent count: scroll while what lies right of the offset exceeds the visible width.
  int expectedSteps = 0;
  while (total - 30 * expectedSteps > 200 - CKxWndTab::kButtonAreaWidth) ++expectedSteps;
  EXPECT_EQ(steps, expectedSteps);
  // Once CanScrollLeft is false, a further press must leave the offset unchanged.
  strip->PressButton(CKxWndTab::kMoveLeft);
  EXPECT_EQ(strip->GetScrollOffset(), 30 * steps) << "no further";

  // Tabs scrolled under the buttons are not drawn.
  dc.ClearCalls();
  strip->Draw(&dc);
  size_t drawn = 0;
  for (int i = 0; i < tabs->GetLayerCount(); ++i)
    if (strip->TabStart(i) + e + strip->GetTabWidths()[size_t(i)] + e / 2 > CKxWndTab::kButtonAreaWidth) ++drawn;
  EXPECT_EQ(dc.Count(CRecordingDC::Kind::TextOut), drawn);
  // At full scroll at least one tab must be hidden, or the check above proves nothing.
  EXPECT_LT(drawn, size_t(tabs->GetLayerCount()));

  while (strip->CanScrollRight()) strip->PressButton(CKxWndTab::kMoveRight);
  // Scrolling right until it stops brings the offset back to exactly zero.
  EXPECT_EQ(strip->GetScrollOffset(), 0);
}

TEST_F(LayerTabTest, AccessorsRefuseIndexesOutsideTheListAndLeaveTheLayerAlone) {
  MakeLayers({L"A", L"B", L"C"});
  // The probe has a known name and colour, to prove failed reads leave it untouched.
  CLayer probe(L"probe");
  probe.SetColor(0x123456);
  const int count = tabs->GetLayerCount();
  // The cases are one below the range, exactly one past its end, and far past it.
  for (int bad : {-1, count, count + 5}) {
    EXPECT_EQ(tabs->GetLayerAt(bad, probe), -1) << bad;
    EXPECT_EQ(tabs->SetLayerAt(bad, probe), -1) << bad;
    EXPECT_EQ(tabs->SetCurLayer(bad), -1) << bad;
    EXPECT_EQ(tabs->RenameLayer(bad, L"fresh"), -1) << bad;
  }
  EXPECT_EQ(probe.GetName(), CString(L"probe"));
  EXPECT_EQ(probe.GetColor(), 0x123456u);

  // Reading copies lock, visibility, colour and name; writing copies them back and renames the tab.
  CLayer in;
  in.SetName(L"Engrave");
  in.SetColor(RGB(255, 0, 0));
  in.SetLock(1);
  in.SetVisible();
  // SetLayerAt answers the index it wrote.
  ASSERT_EQ(tabs->SetLayerAt(1, in), 1);
  CLayer out;
  ASSERT_EQ(tabs->GetLayerAt(1, out), 1);
  EXPECT_EQ(out.GetName(), CString(L"Engrave"));
  EXPECT_EQ(out.GetColor(), COLORREF(RGB(255, 0, 0)));
  EXPECT_EQ(out.IsLocked(), 1);
  EXPECT_EQ(out.IsVisible(), 1);
  // The write also renames the tab that shows the layer.
  EXPECT_EQ(tabs->GetTabNames()[1], CString(L"Engrave"));
  // A name another layer has is refused; nothing changes.
  EXPECT_EQ(tabs->RenameLayer(0, L"Engrave"), -2);
  // After the refused rename, the names read back from the database are the same as before.
  EXPECT_EQ(LayerNames(), (std::vector<CString>{L"A", L"Engrave", L"C"}));
}

TEST_F(LayerTabTest, NewLayersTakeTheSmallestFreePageNumberAndAreShownAsTheModeShowsLayers) {
  ASSERT_EQ(db->GetLayerAt(0)->GetName(), CString(L"Page1"));
  // Passing 1 turns current-layer-only mode on.
  tabs->SetCurLayerOnly(1);
  ASSERT_EQ(tabs->AddLayer(L""), 1);
  // Renaming to Page3 leaves Page2 free, so the smallest free number is no longer the count plus
  // one.
  ASSERT_EQ(tabs->RenameLayer(1, L"Page3"), 1);
  EXPECT_EQ(tabs->RenameLayer(1, L"Page3"), -2) << "a layer of that name exists, even itself";
  // The given name is ignored: the new layer takes Page2, the smallest free number, and the next
  // one takes Page4.
  EXPECT_EQ(tabs->AddLayer(L"ignored"), 2);
  EXPECT_EQ(tabs->AddLayer(L""), 3);
  EXPECT_EQ(LayerNames(), (std::vector<CString>{L"Page1", L"Page3", L"Page2", L"Page4"}));
  EXPECT_EQ(tabs->GetTabNames().size(), 4u);
  const CLayer* added = db->GetLayerAt(2);
  // In current-layer-only mode a new layer is hidden, unlocked and colour 0.
  EXPECT_EQ(added->IsVisible(), 0);
  EXPECT_EQ(added->IsLocked(), 0);
  EXPECT_EQ(added->GetColor(), 0u);
  // Ids are new ones, never an index.
  EXPECT_NE(db->GetLayerAt(3)->GetID(), db->GetLayerAt(2)->GetID());
  // While every layer is shown a new one is shown too: what is moved onto it stays in sight.
  tabs->SetCurLayerOnly(0);
  // Passing 0 turns the mode off, and the new layer is shown.
  ASSERT_EQ(tabs->AddLayer(L""), 4);
  EXPECT_EQ(db->GetLayerAt(4)->IsVisible(), 1);
  // Pages 1 to 4 are taken, so the next free number is 5.
  EXPECT_EQ(db->GetLayerAt(4)->GetName(), CString(L"Page5"));
}

TEST_F(LayerTabTest, MakingALayerCurrentShowsOnlyItInCurrentLayerOnlyMode) {
  MakeLayers({L"A", L"B", L"C"});
  // All three start visible, and C locked and blue, so each effect of SetCurLayer can be seen.
  for (int i = 0; i < 3; ++i) db->GetLayerAt(i)->SetVisible();
  db->GetLayerAt(2)->SetLock(1);
  db->GetLayerAt(2)->SetColor(RGB(0, 0, 255));
  ASSERT_EQ(tabs->SetCurLayer(2), 2);
  EXPECT_EQ(tabs->GetCurLayerIndex(), 2);
  // The global current layer is kept as the layer's id, not its index.
  EXPECT_EQ(gGetKXGlobal()->GetCurrentLayerID(), db->GetLayerIDByIndex(2));
  // Making a layer current also unlocks it.
  EXPECT_EQ(db->GetLayerAt(2)->IsLocked(), 0);
  EXPECT_EQ((std::vector<int>{db->GetLayerAt(0)->IsVisible(), db->GetLayerAt(1)->IsVisible(), db->GetLayerAt(2)->IsVisible()}),
            (std::vector<int>{0, 0, 1}));
  // The status bar's colour button takes the current layer's colour.
  EXPECT_EQ(gGetStatusBar()->GetColorButton()->GetColor(), COLORREF(RGB(0, 0, 255)));

  tabs->SetCurLayerOnly(0);
  ASSERT_EQ(tabs->SetCurLayer(0), 0);
  EXPECT_EQ(db->GetLayerAt(2)->IsVisible(), 1) << "all-layers mode leaves the others shown";
  tabs->SetCurLayerOnly(5);
  // Any value other than 1 switches the mode off.
  EXPECT_EQ(tabs->IsCurLayerOnly(), 0) << "only 1 switches the mode on";
}

TEST_F(LayerTabTest, DeletingRefusesTheLastLayerAndBadIndexesWithTheirCodes) {
  ASSERT_EQ(tabs->GetLayerCount(), 1);
  // With a single layer the refusal is -1, with kLastLayer as its reason.
  EXPECT_EQ(tabs->DeleteLayer(0), -1);
  EXPECT_EQ(tabs->GetErrorCode(), int(CKxTabWnd::kLastLayer));
  MakeLayers({L"A", L"B"});
  // An index equal to the count is out of range and reported as kBadIndex. A negative index is
  // refused too, and no layer is lost.
  EXPECT_EQ(tabs->DeleteLayer(2), -1);
  EXPECT_EQ(tabs->GetErrorCode(), int(CKxTabWnd::kBadIndex));
  EXPECT_EQ(tabs->DeleteLayer(-1), -1);
  EXPECT_EQ(tabs->GetLayerCount(), 2);
}

TEST_F(LayerTabTest, DeletingTheCurrentLayerMakesItsNeighbourCurrentAndUndoBringsEverythingBack) {
  struct Case {
    int layers;
    int deleted;        // also the current layer
    int expectCurrent;  // index after the deletion
    const wchar_t* currentName;
  };
  // Deleting the first of two makes the layer that followed current (index 0), never index 1.
  for (const Case& c : {Case{2, 0, 0, L"L1"}, Case{3, 1, 0, L"L0"}, Case{3, 2, 1, L"L1"}}) {
    SCOPED_TRACE(c.deleted);
    while (tabs->GetLayerCount() > 1) ASSERT_GE(tabs->DeleteLayer(tabs->GetLayerCount() - 1), 0);
    // Entities left by the previous case are cleared, so Contains checks see only this case's
    // lines.
    db->DeleteAllEntity();
    for (int i = 0; i < c.layers; ++i) {
      if (i >= tabs->GetLayerCount()) tabs->AddLayer(L"");
      tabs->RenameLayer(i, CString((L"L" + std::to_wstring(i)).c_str()));
    }
    // The kept line sits on the layer after the deleted one, wrapping to 0. For three layers with
    // the last deleted, (2 + 1) % 3 = 0.
    CDbEntity* kept = OnLayer((c.deleted + 1) % c.layers);
    // Two lines sit on the deleted layer, so undo must bring back every entity, not just one.
    CDbEntity* gone1 = OnLayer(c.deleted);
    CDbEntity* gone2 = OnLayer(c.deleted);
    // The id is taken before deleting, since the layer's index is gone afterwards and the other
    // layers shift down.
    const int deletedId = db->GetLayerIDByIndex(c.deleted);
    ASSERT_EQ(tabs->SetCurLayer(c.deleted), c.deleted);

    ASSERT_EQ(tabs->DeleteLayer(c.deleted), c.deleted);
    EXPECT_EQ(tabs->GetLayerCount(), c.layers - 1);
    // Deleting index 1 or 2 of three makes the layer before it current. Deleting index 0 of two
    // makes the one that followed current, now at index 0.
    EXPECT_EQ(tabs->GetCurLayerIndex(), c.expectCurrent);
    EXPECT_LT(tabs->GetCurLayerIndex(), tabs->GetLayerCount());
    EXPECT_EQ(db->GetLayerAt(tabs->GetCurLayerIndex())->GetName(), CString(c.currentName));
    EXPECT_EQ(db->GetLayerIndexByID(deletedId), -1);
    EXPECT_EQ(tabs->GetTabNames().size(), size_t(c.layers - 1));
    EXPECT_TRUE(db->Contains(kept));
    EXPECT_FALSE(db->Contains(gone1));
    EXPECT_FALSE(db->Contains(gone2));

    // One undo restores the layer at its old index together with both of its entities.
    ASSERT_TRUE(gGetActManager()->Undo());
    EXPECT_EQ(db->GetLayerIndexByID(deletedId), c.deleted) << "back in its place";
    EXPECT_TRUE(db->Contains(gone1));
    EXPECT_TRUE(db->Contains(gone2));
    ASSERT_TRUE(gGetActManager()->Redo());
    EXPECT_EQ(db->GetLayerIndexByID(deletedId), -1);
    // Realigns the tabs with the document's layers before the next case, as SetUp does.
    tabs->ResetLayers();
  }
}

TEST_F(LayerTabTest, TheDeleteAndNewButtonsWorkOnTheCurrentTab) {
  CKxWndTab* strip = tabs->GetTabStrip();
  strip->PressButton(CKxWndTab::kNewLayer);
  // Each New press adds a layer and makes it current, so after two presses index 2 is current.
  strip->PressButton(CKxWndTab::kNewLayer);
  EXPECT_EQ(tabs->GetLayerCount(), 3);
  EXPECT_EQ(tabs->GetCurLayerIndex(), 2);
  EXPECT_EQ(db->GetLayerAt(2)->IsVisible(), 1);
  // The earlier layer is no longer shown.
  EXPECT_EQ(db->GetLayerAt(0)->IsVisible(), 0);
  // Deleting the current index 2 makes index 1 current.
  strip->PressButton(CKxWndTab::kDeleteLayer);
  EXPECT_EQ(tabs->GetLayerCount(), 2);
  EXPECT_EQ(tabs->GetCurLayerIndex(), 1);
  EXPECT_EQ(db->GetLayerAt(1)->IsVisible(), 1) << "the new current layer is shown";
  // The last layer stays, with the word the layer page gives.
  strip->PressButton(CKxWndTab::kDeleteLayer);
  // The boxes are cleared so that only the refusal of the last layer is checked.
  backend.boxes.clear();
  strip->PressButton(CKxWndTab::kDeleteLayer);
  EXPECT_EQ(tabs->GetLayerCount(), 1);
  EXPECT_EQ(backend.boxes, (std::vector<std::wstring>{L"Can't remove last layer!"}));
  strip->PressButton(CKxWndTab::kNewLayer);
  // Disabled while a command runs: clicks do nothing.
  strip->EnableButtons(FALSE);
  strip->PressButton(CKxWndTab::kNewLayer);
  // The press while disabled changed nothing: the count stays at the two left by the earlier New
  // press.
  EXPECT_EQ(tabs->GetLayerCount(), 2);
}

TEST_F(LayerTabTest, ClickingATabMakesItsLayerCurrentAndRepaintsTheView) {
  MakeLayers({L"Top", L"Middle", L"Bottom"});
  CKxWndTab* strip = tabs->GetTabStrip();
  CRecordingDC dc;
  strip->Draw(&dc);
  const int e = (strip->GetLayoutHeight() - 1) / 2;
  // The x is one slant plus two pixels into tab 1, on its face rather than in the overlap with tab
  // 0.
  const int x = strip->TabStart(1) + e + 2;
  // The view's pending update is cleared first, so a rectangle reported afterwards can only come
  // from the click.
  ValidateRect(view->GetSafeHwnd(), nullptr);
  // The LPARAM packs y (5) in the high word and x in the low word.
  strip->SendMessage(WM_LBUTTONDOWN, 0, LPARAM(5 << 16 | x));
  EXPECT_EQ(tabs->GetCurLayerIndex(), 1);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(view->GetSafeHwnd(), &update, FALSE)) << "the view repaints";
  // A click on a button runs the button, not a tab.
  const CRect right = CKxWndTab::ButtonRect(CKxWndTab::kNewLayer);
  strip->SendMessage(WM_LBUTTONDOWN, 0, LPARAM((right.top + 2) << 16 | (right.left + 2)));
  // The button press added a fourth layer to the three.
  EXPECT_EQ(tabs->GetLayerCount(), 4);
  // The button stays pressed until the button-up message arrives.
  EXPECT_EQ(strip->GetButtonState(CKxWndTab::kNewLayer), int(CKxWndTab::kPressed));
  strip->SendMessage(WM_LBUTTONUP, 0, LPARAM((right.top + 2) << 16 | (right.left + 2)));
  EXPECT_EQ(strip->GetPressedButton(), -1);
}

TEST_F(LayerTabTest, ButtonsHaveTheirTipsAndRectangles) {
  const wchar_t* const tips[] = {L"Edit Layer", L"All Layer On", L"Current Layer On", L"Move Left",
                                 L"Delete Layer", L"New Layer", L"Move Right"};
  for (int i = 0; i < CKxWndTab::kButtonCount; ++i) {
    EXPECT_STREQ(CKxWndTab::ButtonTip(i), tips[i]);
    // Buttons are 14 pixels square on a 15-pixel pitch. The Delete Layer button (4) spans x 62 to
    // 76 and y 2 to 16.
    EXPECT_EQ(CKxWndTab::ButtonRect(i), CRect(15 * i + 2, 2, 15 * i + 16, 16));
  }
}

TEST_F(LayerTabTest, HoveringAButtonHighlightsItAndShowsItsTipUntilThePointerLeaves) {
  CKxWndTab* strip = tabs->GetTabStrip();
  const CRect r = CKxWndTab::ButtonRect(CKxWndTab::kDeleteLayer);
  strip->SendMessage(WM_MOUSEMOVE, 0, LPARAM((r.top + 3) << 16 | (r.left + 3)));
  // The hover state and tip take effect only when the hover timer fires, not on the move itself.
  strip->SendMessage(WM_TIMER, CKxWndTab::kHoverTimer);
  EXPECT_EQ(strip->GetButtonState(CKxWndTab::kDeleteLayer), int(CKxWndTab::kHovered));
  EXPECT_EQ(strip->GetTipButton(), int(CKxWndTab::kDeleteLayer));
  ASSERT_NE(strip->GetTip(), nullptr);
  EXPECT_EQ(strip->GetTip()->GetTipText(), CString(L"Delete Layer"));
  EXPECT_TRUE(strip->GetTip()->IsWindowVisible());
  // The tip sits on the view, above the button.
  CRect tip, view;
  strip->GetTip()->GetWindowRect(&tip);
  tabs->GetView()->GetWindowRect(&view);
  EXPECT_LE(tip.bottom, view.bottom);
  // Point (300, 5) lies right of every button, so on the next timer tick the highlight and tip are
  // cleared.
  strip->SendMessage(WM_MOUSEMOVE, 0, LPARAM(5 << 16 | 300));
  strip->SendMessage(WM_TIMER, CKxWndTab::kHoverTimer);
  EXPECT_EQ(strip->GetButtonState(CKxWndTab::kDeleteLayer), int(CKxWndTab::kNormal));
  EXPECT_EQ(strip->GetTipButton(), -1);
  EXPECT_FALSE(strip->GetTip()->IsWindowVisible());
}

TEST_F(LayerTabTest, TheStripStateRoundTripsAsTwoInts) {
  // This call hides the strip, and the next call shows it again at its shown height.
  tabs->UpdateLayerBar();
  EXPECT_TRUE(tabs->IsStripHidden());
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    tabs->Serialize(ar);
  }
  // Two four-byte ints, so the stored state is eight bytes.
  EXPECT_EQ(file.GetLength(), 8u);
  // Rewinding is needed, or the load would read from the end of the file.
  file.SeekToBegin();
  tabs->UpdateLayerBar();
  EXPECT_FALSE(tabs->IsStripHidden());
  EXPECT_EQ(tabs->GetTabStrip()->GetLayoutHeight(), CKxTabWnd::kShownHeight);
  {
    CArchive ar(&file, CArchive::load);
    tabs->Serialize(ar);
  }
  // Loading brings back the hidden state that was stored while the strip was hidden.
  EXPECT_TRUE(tabs->IsStripHidden());
}

}  // namespace
