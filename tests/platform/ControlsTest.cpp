/*
 * Checks the control library's layout, tab order, parent fonts, ownership and change events
 * without showing a window. The layout tests place controls with given bounds and alignment, then
 * compare the bounds the parent has worked out. Alignment runs once the parent is in a window, and
 * again whenever a position, margin, visibility or parent size changes. The list view tests share
 * a fixture whose log turns each change event into a short text, so both the number and the order
 * of events are compared.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Frames.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Holds width and height, not right and bottom. The stream operator lets a failed comparison print
// readable numbers.
struct TBounds {
  int32_t Left, Top, Width, Height;
  friend bool operator==(const TBounds&, const TBounds&) = default;
  friend std::ostream& operator<<(std::ostream& out, const TBounds& b) {
    return out << b.Left << ',' << b.Top << ',' << b.Width << ',' << b.Height;
  }
};

TBounds BoundsOf(const TControl* control) {
  return {control->Left(), control->Top(), control->Width(), control->Height()};
}

// Creates a control that parent both owns and shows. The bounds are set before the alignment
// because their edges decide its place among siblings of the same kind. In a window the control
// has already been moved when it is returned, so its bounds may differ from those asked for.
template <class C>
C* Place(TWinControl* parent, TBounds bounds, TAlign align, bool withMargins = true) {
  auto* control = new C(parent);
  control->SetParent(parent);
  control->SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
  control->SetAlign(align);
  control->SetAlignWithMargins(withMargins);
  return control;
}

// The options page as its form stores it: the controls in the order label, label, list,
// edit, with the bounds of the stored layout.
struct OptionsPage {
  // The stored numbers fit the frame exactly: 3 + 484 + 3 is its width of 490, and the list ends
  // at 62 + 262 + 3 = 327. The edit is created last although it stands second from the top, so
  // creation order cannot pass for the order of the edges.
  explicit OptionsPage(TComponent* owner) : frame(new TFrame(owner)) {
    frame->SetBounds(0, 0, 490, 327);
    heading = Place<TLabel>(frame, {3, 3, 484, 13}, alTop);
    optionsHeading = Place<TLabel>(frame, {3, 46, 484, 13}, alTop);
    list = Place<TListView>(frame, {3, 62, 484, 262}, alClient);
    edit = Place<TEdit>(frame, {3, 19, 484, 21}, alTop);
  }
  // Lists the controls from top to bottom, not in the order they were created.
  std::array<TBounds, 4> Layout() const {
    return {BoundsOf(heading), BoundsOf(edit), BoundsOf(optionsHeading), BoundsOf(list)};
  }
  TFrame* frame;
  TLabel* heading;
  TLabel* optionsHeading;
  TListView* list;
  TEdit* edit;
};

TEST(Controls, AFrameKeepsItsStoredLayoutUntilItIsInAWindow) {
  OptionsPage page(nullptr);
  EXPECT_FALSE(page.frame->HasWindow());
  EXPECT_EQ(
      page.Layout(),
      (std::array<TBounds, 4>{{{3, 3, 484, 13}, {3, 19, 484, 21}, {3, 46, 484, 13}, {3, 62, 484, 262}}}));

  // In a window the alTop controls go by their top edges, label, edit, label, each with its
  // margins all round, and the list fills the rest.
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 600, 400);
  // Entering the window starts the layout. The heading ends at 16, and its margin and the edit's
  // put the edit at 22; the edit ends at 43, which puts the next label at 49. That one ends at 62,
  // so the list starts at 68 and gets 327 - 3 - 68 = 256 rows.
  page.frame->SetParent(&dialog);
  EXPECT_TRUE(page.frame->HasWindow());
  EXPECT_EQ(
      page.Layout(),
      (std::array<TBounds, 4>{{{3, 3, 484, 13}, {3, 22, 484, 21}, {3, 49, 484, 13}, {3, 68, 484, 256}}}));
  // The frame was made without an owner. Deleted here, it leaves the dialog first, so the dialog
  // does not free it again.
  delete page.frame;
}

TEST(Controls, AlignedControlsShareTheClientAreaKindByKind) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  TControl* top = Place<TLabel>(&form, {0, 0, 50, 10}, alTop, false);
  TControl* bottom = Place<TLabel>(&form, {0, 0, 50, 20}, alBottom, false);
  // Placed before the left and right controls, yet it gets only what they leave: the order goes by
  // kind, not by creation.
  TControl* client = Place<TLabel>(&form, {0, 0, 5, 5}, alClient, false);
  TControl* left = Place<TLabel>(&form, {0, 0, 30, 5}, alLeft, false);
  TControl* right = Place<TLabel>(&form, {0, 0, 40, 5}, alRight, true);
  TControl* loose = Place<TLabel>(&form, {7, 8, 9, 10}, alNone);
  EXPECT_EQ(BoundsOf(top), (TBounds{0, 0, 200, 10}));
  EXPECT_EQ(BoundsOf(bottom), (TBounds{0, 80, 200, 20}));
  EXPECT_EQ(BoundsOf(left), (TBounds{0, 10, 30, 70}));
  // With margins of 3 the left edge is 200 - 3 - 40 = 157, and the height is the 70 rows between
  // top and bottom less 6. The control takes up 46 columns, so the client area ends at 154.
  EXPECT_EQ(BoundsOf(right), (TBounds{157, 13, 40, 64}));
  EXPECT_EQ(BoundsOf(client), (TBounds{30, 10, 124, 70}));
  EXPECT_EQ(BoundsOf(loose), (TBounds{7, 8, 9, 10}));

  // Hidden controls take no space; too little room leaves sizes at 0, never below.
  left->SetVisible(false);
  EXPECT_EQ(BoundsOf(client), (TBounds{0, 10, 154, 70}));
  // The top and bottom controls need 30 rows of the 25, so the client's height would be -5 and is
  // held at 0.
  form.SetHeight(25);
  EXPECT_EQ(BoundsOf(client), (TBounds{0, 10, 154, 0}));
}

// Sizes and places from a form may be any int32: added up with the margins they stay within
// its range instead of overflowing.
TEST(Controls, SizesAtTheEndOfTheirRangeAlignWithoutOverflow) {
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 100);
  TControl* tall = Place<TLabel>(&form, {0, 0, 10, Max}, alTop);
  TControl* under = Place<TLabel>(&form, {0, Max, 10, 10}, alTop);
  TControl* firstPlaced = Place<TLabel>(&form, {Max, 0, Max, 10}, alRight);
  TControl* lastPlaced = Place<TLabel>(&form, {Max - 1, 0, Max, 10}, alRight);
  // The height stays at Max, so the lower edge with its margin lies past the range and is held at
  // Max. That is where the next control starts, and no height is left for the two on the right.
  EXPECT_EQ(BoundsOf(tall), (TBounds{3, 3, 94, Max}));
  EXPECT_EQ(BoundsOf(under), (TBounds{3, Max, 94, 10}));
  // The control placed last goes first among its kind; the other's left edge lies beyond
  // int32's range and stays at its end.
  EXPECT_EQ(BoundsOf(lastPlaced), (TBounds{100 - 3 - Max, Max, Max, 0}));
  // The free space now ends at 94 - Max. Taking off the margin and the width gives 91 - 2 * Max,
  // far below the smallest int32.
  EXPECT_EQ(BoundsOf(firstPlaced), (TBounds{std::numeric_limits<int32_t>::min(), Max, Max, 0}));
}

TEST(Controls, MovingAnAlignedControlChangesItsPlaceAmongItsEquals) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 100);
  TControl* a = Place<TLabel>(&form, {0, 0, 10, 10}, alTop, false);
  TControl* b = Place<TLabel>(&form, {0, 50, 10, 20}, alTop, false);
  EXPECT_EQ(b->Top(), 10);
  // Just above the other control's top of 0, which is enough to go first. The layout then moves it
  // to 0 and the other to 20.
  b->SetTop(-1);
  EXPECT_EQ(b->Top(), 0);
  EXPECT_EQ(a->Top(), 20);
  a->SetTop(0);  // a tie: the control that moved goes first
  EXPECT_EQ(a->Top(), 0);
  EXPECT_EQ(b->Top(), 10);

  TControl* low = Place<TLabel>(&form, {0, 90, 10, 5}, alBottom, false);
  // Its bottom edge is asked for at 104, below the 100 where the first one already sits, so it
  // takes the bottom and pushes the other up to 90.
  TControl* lower = Place<TLabel>(&form, {0, 99, 10, 5}, alBottom, false);
  EXPECT_EQ(lower->Top(), 95);  // the lowest bottom edge keeps the bottom
  EXPECT_EQ(low->Top(), 90);
}

TEST(Controls, ChangingMarginsOrAlignmentLaysOutAgain) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 100);
  TControl* label = Place<TLabel>(&form, {0, 0, 10, 10}, alTop);
  EXPECT_EQ(BoundsOf(label), (TBounds{3, 3, 94, 10}));
  // Changing the margins object alone must lay the form out again. The width becomes 100 - 10 - 3
  // = 87.
  label->Margins()->SetLeft(10);
  label->Margins()->SetTop(0);
  EXPECT_EQ(BoundsOf(label), (TBounds{10, 0, 87, 10}));
  label->SetAlignWithMargins(false);
  EXPECT_EQ(BoundsOf(label), (TBounds{0, 0, 100, 10}));
  // Without alignment the label keeps the bounds it last had, and the narrower form no longer
  // affects it.
  label->SetAlign(alNone);
  form.SetWidth(50);
  EXPECT_EQ(BoundsOf(label), (TBounds{0, 0, 100, 10}));
}

TEST(Controls, TabOrderIsAPositionAmongTheWindowControls) {
  TForm form(nullptr);
  auto* a = new TEdit(&form);
  auto* b = new TEdit(&form);
  auto* c = new TEdit(&form);
  auto* label = new TLabel(&form);
  // The label stands between the edits but takes no tab position, as it is not a window control;
  // so c gets 2 and not 3.
  for (TControl* control : std::initializer_list<TControl*>{a, label, b, c}) control->SetParent(&form);
  EXPECT_EQ(a->TabOrder(), 0);
  EXPECT_EQ(c->TabOrder(), 2);
  c->SetTabOrder(0);
  EXPECT_EQ((std::array{c->TabOrder(), a->TabOrder(), b->TabOrder()}), (std::array{0, 1, 2}));
  a->SetTabOrder(99);  // out of range: last
  EXPECT_EQ((std::array{c->TabOrder(), b->TabOrder(), a->TabOrder()}), (std::array{0, 1, 2}));
  // The positions close up after a deletion, leaving no gap.
  delete b;
  EXPECT_EQ(a->TabOrder(), 1);

  auto* unplaced = new TEdit(&form);
  // Without a parent there is no list to have a position in, hence -1.
  EXPECT_EQ(unplaced->TabOrder(), -1);
  unplaced->SetTabOrder(0);  // takes effect once placed
  unplaced->SetParent(&form);
  EXPECT_EQ((std::array{unplaced->TabOrder(), c->TabOrder(), a->TabOrder()}), (std::array{0, 1, 2}));
}

TEST(Controls, ChildrenTakeTheParentsFontUnlessTheyHaveTheirOwn) {
  TForm form(nullptr);
  TFont dialogFont;
  dialogFont.SetName(u"Segoe UI");
  form.SetFont(dialogFont);
  auto* frame = new TFrame(&form);
  auto* own = new TLabel(&form);
  own->Font()->SetStyle({fsBold});
  own->SetParentFont(false);
  own->SetParent(frame);
  auto* inherits = new TEdit(&form);
  inherits->SetParent(frame);
  // The children were put in the frame before it had a parent, so the form's font has to pass
  // through the frame to reach them.
  frame->SetParent(&form);
  EXPECT_EQ(frame->Font()->Name(), u"Segoe UI");
  EXPECT_EQ(inherits->Font()->Name(), u"Segoe UI");
  EXPECT_EQ(own->Font()->Name(), u"Tahoma");

  dialogFont.SetName(u"Verdana");
  form.SetFont(dialogFont);
  EXPECT_EQ(inherits->Font()->Name(), u"Verdana");
  EXPECT_EQ(own->Font()->Style(), TFontStyles{fsBold});
  // Turning this back on takes the parent's font at once, without waiting for the next change to
  // it.
  own->SetParentFont(true);
  EXPECT_EQ(own->Font()->Name(), u"Verdana");
}

TEST(Controls, AWindowFreesItsChildrenAndAFreedChildLeavesIt) {
  TComponent owner(nullptr);
  auto* frame = new TFrame(&owner);
  auto* panel = new TFrame(&owner);
  panel->SetParent(frame);
  (new TLabel(&owner))->SetParent(panel);
  auto* edit = new TEdit(&owner);
  edit->SetParent(frame);
  delete edit;
  // Only the panel is left: the label is the panel's child, and the deleted edit has removed
  // itself.
  ASSERT_EQ(frame->ControlCount(), 1);
  // The panel is inside the frame, so accepting this would close a loop of parents.
  EXPECT_THROW(frame->SetParent(panel), EInvalidOperation);  // its own descendant
  EXPECT_THROW(panel->SetParentComponent(&owner), EInvalidOperation);
  delete frame;
  // Deleting the frame frees the panel and, through it, the label. Each also leaves its owner,
  // which therefore does not free it a second time.
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Controls, EditRaisesOnChangeForANewText) {
  struct TLog : TObject {
    void Changed(TObject*) { ++changes; }
    int changes = 0;
  } log;
  TEdit edit(nullptr);
  edit.SetOnChange(TNotifyEvent(&log, &TLog::Changed));
  edit.SetText(u"CodeSite.Send('%s', %s)");
  edit.SetText(u"CodeSite.Send('%s', %s)");
  edit.SetText(u"");
  // The repeated text raises nothing; the first text and the emptying count.
  EXPECT_EQ(log.changes, 2);
}

class TChangeLog : public TObject {
 public:
  void Changed(TObject* Sender, TListItem* Item, TItemChange Change) {
    EXPECT_NE(Sender, nullptr);
    // Indexed by the value of the change, so the order of these words must match the
    // enumeration's.
    static const char* kinds[] = {"text", "image", "state"};
    events.push_back(std::to_string(Item->Index()) + " " + kinds[static_cast<int>(Change)]);
  }
  std::vector<std::string> events;
};

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* caption : {u"first", u"second", u"third"}) list.Items()->Add()->SetCaption(caption);
    // Connected after the items are filled in, so the captions set here do not reach the log.
    list.SetOnChange(TLVChangeEvent(&log, &TChangeLog::Changed));
  }
  TListItem* Item(int index) { return list.Items()->Item(index); }
  TListView list{nullptr};
  TChangeLog log;
};

TEST_F(ListViewTest, ChangesOfStateAndTextRaiseOnChange) {
  Item(0)->SetChecked(true);
  Item(0)->SetChecked(true);  // no change, no event
  Item(1)->SetSelected(true);
  Item(2)->SetSelected(true);  // the selection moves: two state changes
  Item(2)->SetCaption(u"3rd");
  // The old selection is cleared before the new one is set, so item 1 reports its second change
  // ahead of item 2.
  EXPECT_EQ(log.events, (std::vector<std::string>{"0 state", "1 state", "1 state", "2 state", "2 text"}));
  EXPECT_EQ(list.Selected(), Item(2));
  EXPECT_FALSE(Item(1)->Selected());
}

TEST_F(ListViewTest, ReadOnlyKeepsCaptionsButNotCheckBoxesFromTheUser) {
  list.SetReadOnly(true);
  // EditCaption and ClickCheckBox act as the user would and return false when the list does not
  // allow it.
  EXPECT_FALSE(list.EditCaption(Item(0), u"renamed"));
  EXPECT_EQ(Item(0)->Caption(), u"first");
  EXPECT_FALSE(list.ClickCheckBox(Item(0)));  // no check boxes shown
  list.SetCheckboxes(true);
  EXPECT_TRUE(list.ClickCheckBox(Item(0)));
  EXPECT_TRUE(Item(0)->Checked());
  // Selecting is still allowed in a read-only list and accounts for the second state event.
  list.ClickItem(Item(1));
  list.SetReadOnly(false);
  EXPECT_TRUE(list.EditCaption(Item(1), u"renamed"));
  EXPECT_EQ(log.events, (std::vector<std::string>{"0 state", "1 state", "1 text"}));
}

TEST_F(ListViewTest, ItemsKnowTheirIndexAsTheListChanges) {
  TListItem* third = Item(2);
  Item(0)->Delete();
  // The pointer stays good while items before it are removed; the index goes from 2 to 1 and then
  // to 0.
  EXPECT_EQ(third->Index(), 1);
  list.Items()->Delete(0);
  EXPECT_EQ(third->Index(), 0);
  // One item remains, at index 0, so 1 is already out of range.
  EXPECT_THROW(list.Items()->Delete(1), EListError);
  list.Items()->Clear();
  EXPECT_EQ(list.Items()->Count(), 0);
  EXPECT_EQ(list.Selected(), nullptr);
}

}  // namespace
