/*
 * Places controls inside their parents and keeps fonts and tab positions in step with the tree. A
 * change to an aligned control asks its parent for a layout, which runs at once or, without a
 * window or while alignment is disabled, is remembered until WindowCreated or EnableAlign. A
 * layout deals out the client area kind by kind, and a child window whose size changes lays out
 * its own children in turn. Fonts pass from parent to child as long as ParentFont holds. The end
 * of the code registers the properties that can be read by name.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <climits>

#include "platform/vcl/PropertyTable.h"

DEFINE_CLASS(TControl, TComponent)
DEFINE_COMPONENT_CLASS(TWinControl, TControl)

void TMargins::Change(int32_t& Side, int32_t Value) {
  if (Side == Value) return;
  Side = Value;
  // Margins count only for an aligned control that uses them; otherwise the value is just stored.
  if (control_.AlignWithMargins() && control_.Align() != alNone) control_.RequestAlign();
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  // Takes the control off its parent's list, so the parent keeps no pointer to it.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  // Walks up from the new parent before anything changes. Meeting this control on the way would
  // close the tree into a loop, and the walks up the parents, such as HasWindow, would never end.
  for (const TControl* ancestor = AParent; ancestor; ancestor = ancestor->parent_)
    if (ancestor == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* Value) {
  auto* window = dynamic_cast<TWinControl*>(Value);
  if (!window) throw EInvalidOperation(u"Control " + Name() + u" has no parent window");
  SetParent(window);
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  const int32_t oldLeft = left_, oldTop = top_;
  const int32_t oldWidth = width_, oldHeight = height_;
  PlaceAt(ALeft, ATop, AWidth, AHeight);
  // Compared after PlaceAt, which raises negative sizes to 0: a width of -5 given to a control of
  // width 0 is no move.
  const bool moved = left_ != oldLeft || top_ != oldTop || width_ != oldWidth || height_ != oldHeight;
  // An aligned control that moves may take another place among its equals.
  if (moved && align_ != alNone) RequestAlign();
}

// Sets the bounds without asking the parent for a layout, which is why the layout itself can use
// it. Resized is called only for a new size, not for a mere move.
void TControl::PlaceAt(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  const bool resized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (resized) Resized();
}

void TControl::SetAlign(TAlign Value) {
  if (Value == align_) return;
  align_ = Value;
  RequestAlign();
}

void TControl::SetAlignWithMargins(bool Value) {
  if (Value == alignWithMargins_) return;
  alignWithMargins_ = Value;
  if (align_ != alNone) RequestAlign();
}

void TControl::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  // A hidden control gives up its place and a shown one takes it back, so the others must be laid
  // out again.
  if (align_ != alNone) RequestAlign();
}

void TControl::SetFont(const TFont& Value) {
  font_.Assign(Value);
  // A font set directly cuts the tie to the parent; later changes of the parent's font pass this
  // control by.
  parentFont_ = false;
  FontChanged();
}

void TControl::SetParentFont(bool Value) {
  if (Value == parentFont_) return;
  parentFont_ = Value;
  // Without a parent only the wish is recorded, and InsertControl fetches the font later. Turning
  // it off keeps the current font as the control's own.
  if (parentFont_ && parent_) TakeParentFont();
}

void TControl::TakeParentFont() {
  font_.Assign(parent_->font_);
  FontChanged();
}

void TControl::RequestAlign() {
  if (parent_) parent_->AlignControl(this);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // The window is going: no more layout, and the children go with it.
  ++alignDisabled_;
  // Clearing parent_ before the delete keeps the child's destructor from calling RemoveControl
  // here. Children are freed whoever owns them; each then leaves its owner's list in its own
  // destructor.
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    controls_.pop_back();
    child->parent_ = nullptr;
    delete child;
  }
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) RaiseListIndexError(Index);
  return controls_[static_cast<size_t>(Index)];
}

bool TWinControl::HasWindow() const {
  // True when this control or one above it owns a window.
  return IsWindowOwner() || (Parent() && Parent()->HasWindow());
}

void TWinControl::DisableAlign() {
  ++alignDisabled_;
}

void TWinControl::EnableAlign() {
  // Calls nest: only the one that brings the count back to 0 runs a layout, and only if one was
  // asked for meanwhile. A surplus call does nothing.
  if (alignDisabled_ > 0 && --alignDisabled_ == 0 && alignmentNeeded_) Realign();
}

void TWinControl::Realign() {
  AlignControl(nullptr);
}

void TWinControl::Resized() {
  Realign();
}

void TWinControl::FontChanged() {
  // TakeParentFont calls FontChanged on the child, so the font travels down the tree until it
  // meets controls with fonts of their own.
  for (TControl* child : controls_)
    if (child->parentFont_) child->TakeParentFont();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Positions read while loading were stored as given; this turns them into 0, 1, 2 and so on.
  // Children placed with 5, -1 and 2 end up with 1, 2 and 0.
  Renumber(TabList());
}

void TWinControl::Renumber(const std::vector<TWinControl*>& TabList) {
  for (size_t i = 0; i < TabList.size(); ++i) TabList[i]->tabOrder_ = static_cast<int32_t>(i);
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* child : controls_)
    if (auto* window = dynamic_cast<TWinControl*>(child)) list.push_back(window);
  // Controls without a position of their own come last, in the order they were placed.
  auto key = [](const TWinControl* control) { return control->tabOrder_ < 0 ? INT_MAX : control->tabOrder_; };
  std::stable_sort(list.begin(), list.end(),
                   [&](const TWinControl* a, const TWinControl* b) { return key(a) < key(b); });
  return list;
}

int32_t TWinControl::TabOrder() const {
  if (!Parent()) return tabOrder_;
  const std::vector<TWinControl*> list = Parent()->TabList();
  // Gives the place among the siblings rather than the stored number, which may have gaps during
  // loading.
  return static_cast<int32_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int32_t Value) {
  TWinControl* parent = Parent();
  // Siblings may not all be there yet, so the number is kept as it is for InsertControl or Loaded
  // to sort out.
  if (!parent || IsLoading() || parent->IsLoading()) {
    tabOrder_ = Value;
    return;
  }
  std::vector<TWinControl*> list = parent->TabList();
  std::erase(list, this);
  // The size is taken without this control. With A, B, C, setting C to 0 gives C, A, B; setting A
  // to 7 or to -1 puts it last, giving B, C, A.
  const size_t position = Value < 0 || static_cast<size_t>(Value) > list.size() ? list.size() : Value;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), this);
  Renumber(list);
}

void TWinControl::InsertControl(TControl* AControl) {
  controls_.push_back(AControl);
  AControl->parent_ = this;
  // While this control is loading, the child's number is left for Loaded to settle.
  if (auto* window = dynamic_cast<TWinControl*>(AControl); window && !IsLoading()) {
    // A position given before the control was placed takes effect now; else it goes last.
    const int32_t wanted = window->tabOrder_;
    window->tabOrder_ = -1;
    window->SetTabOrder(wanted);
  }
  if (AControl->parentFont_) AControl->TakeParentFont();
  if (AControl->align_ != alNone) AlignControl(AControl);
  // Comes after parent_ is set, since HasWindow of the new child looks up through it; layouts held
  // back in its subtree run now.
  if (auto* window = dynamic_cast<TWinControl*>(AControl); window && HasWindow()) window->WindowCreated();
}

void TWinControl::RemoveControl(TControl* AControl) {
  std::erase(controls_, AControl);
  AControl->parent_ = nullptr;
  if (auto* window = dynamic_cast<TWinControl*>(AControl)) {
    // The number belonged to this parent. Without it the control goes last in its next one, unless
    // it is given a new position first.
    window->tabOrder_ = -1;
    // Closes the gap: after the middle of three goes, the others have 0 and 1.
    if (!IsLoading()) Renumber(TabList());
  }
  // The space it took is dealt out again among the remaining controls.
  if (AControl->align_ != alNone) AlignControl(nullptr);
}

void TWinControl::WindowCreated() {
  // This control is laid out before its children, so they start from their final size.
  AlignControl(nullptr);
  for (TControl* child : controls_)
    if (auto* window = dynamic_cast<TWinControl*>(child)) window->WindowCreated();
}

void TWinControl::AlignControl(TControl* AControl) {
  // Requests raised by a running layout are dropped, not remembered; without this, placing a child
  // could start the same layout again.
  if (aligning_) return;
  if (!HasWindow() || alignDisabled_ > 0) {
    alignmentNeeded_ = true;
    return;
  }
  AlignControls(AControl);
}

void TWinControl::AlignControls(TControl* AControl) {
  aligning_ = true;
  alignmentNeeded_ = false;
  TAlignRect rect{0, 0, ClientWidth(), ClientHeight()};
  // The order of kinds decides who gets the corners: top and bottom controls span the full width,
  // left and right ones fit between them, and alClient takes what remains. Each PlaceAligned call
  // shrinks rect for the next.
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient})
    for (TControl* control : AlignOrder(kind, AControl)) PlaceAligned(kind, *control, rect);
  aligning_ = false;
}

namespace {

// The platform's order within one kind: alTop by top edge, alBottom by bottom edge from the
// bottom up, and likewise for alLeft and alRight; ties keep the order in which they came.
bool GoesBefore(TAlign kind, const TControl* a, const TControl* b) {
  switch (kind) {
    case alTop:
      return a->Top() < b->Top();
    case alBottom:
      // Compares bottom edges in 64 bits, so that top plus height cannot overflow. A control from
      // 80 to 100 goes before one from 50 to 70 and so lies nearer the bottom.
      return int64_t{a->Top()} + a->Height() >= int64_t{b->Top()} + b->Height();
    case alLeft:
      return a->Left() < b->Left();
    case alRight:
      return int64_t{a->Left()} + a->Width() >= int64_t{b->Left()} + b->Width();
    default:
      return false;
  }
}

}  // namespace

std::vector<TControl*> TWinControl::AlignOrder(TAlign Kind, TControl* AControl) const {
  auto takesPart = [Kind](const TControl* control) { return control->align_ == Kind && control->visible_; };
  std::vector<TControl*> order;
  // The control that caused the layout is put in first, so the others are compared with it. If it
  // is moved to top 0, where another alTop control already is, it takes the upper place and pushes
  // the other down.
  if (AControl && AControl->parent_ == this && takesPart(AControl)) order.push_back(AControl);
  for (TControl* control : controls_) {
    if (control == AControl || !takesPart(control)) continue;
    // An insertion sort: each control goes in front of the first one it precedes, or at the end if
    // there is none.
    auto place = std::find_if(order.begin(), order.end(),
                              [&](const TControl* placed) { return GoesBefore(Kind, control, placed); });
    order.insert(place, control);
  }
  return order;
}

// Cuts a strip as wide as the control with its margins off one side of Rect, then places the
// control inside the strip. In a client area of 200 by 100, an alTop control 20 high with margins
// of 3 takes a strip of 26: it lands at 3, 3 with size 194 by 20, and Rect.Top becomes 26.
void TWinControl::PlaceAligned(TAlign Kind, TControl& Control, TAlignRect& Rect) {
  const bool withMargins = Control.alignWithMargins_;
  // 64-bit sums keep large sizes and margins from overflowing before they are clamped below.
  const int64_t ml = withMargins ? Control.margins_.Left() : 0;
  const int64_t mt = withMargins ? Control.margins_.Top() : 0;
  const int64_t mr = withMargins ? Control.margins_.Right() : 0;
  const int64_t mb = withMargins ? Control.margins_.Bottom() : 0;
  const int64_t outerWidth = Control.width_ + ml + mr;
  const int64_t outerHeight = Control.height_ + mt + mb;
  TAlignRect box = Rect;
  switch (Kind) {
    case alTop:
      box.Bottom = Rect.Top + outerHeight;
      Rect.Top = box.Bottom;
      break;
    case alBottom:
      box.Top = Rect.Bottom - outerHeight;
      Rect.Bottom = box.Top;
      break;
    case alLeft:
      box.Right = Rect.Left + outerWidth;
      Rect.Left = box.Right;
      break;
    case alRight:
      box.Left = Rect.Right - outerWidth;
      Rect.Right = box.Left;
      break;
    default:
      // alClient takes all of Rect and leaves it unchanged, so several such controls lie on top of
      // each other.
      break;
  }
  // When strips use up more than there is, Rect turns inside out: with 30 pixels of height and an
  // alTop control of 40, an alLeft control gets -10, which PlaceAt makes 0.
  Control.PlaceAt(ClampedPixels(box.Left + ml), ClampedPixels(box.Top + mt),
                  ClampedPixels(box.Right - box.Left - ml - mr),
                  ClampedPixels(box.Bottom - box.Top - mt - mb));
}

template <>
struct TEnumIdents<TAlign> {
  static constexpr std::array<std::pair<const char16_t*, TAlign>, 6> Values{{{u"alNone", alNone},
                                                                             {u"alTop", alTop},
                                                                             {u"alBottom", alBottom},
                                                                             {u"alLeft", alLeft},
                                                                             {u"alRight", alRight},
                                                                             {u"alClient", alClient}}};
};

template <>
struct TEnumIdents<TFontStyle> {
  static constexpr std::array<std::pair<const char16_t*, TFontStyle>, 4> Values{
      {{u"fsBold", fsBold},
       {u"fsItalic", fsItalic},
       {u"fsUnderline", fsUnderline},
       {u"fsStrikeOut", fsStrikeOut}}};
};

namespace {

// Setting any part of a control's font gives it a font of its own, as the platform does.
TFont& OwnFont(TControl& control) {
  // Turning ParentFont off keeps the font's current values, so the parts not set stay as
  // inherited.
  control.SetParentFont(false);
  return *control.Font();
}

void ReadFontName(TControl& control, const TPropertyValue& value) {
  OwnFont(control).SetName(value.AsString());
}

void ReadFontHeight(TControl& control, const TPropertyValue& value) {
  OwnFont(control).SetHeight(PropertyValueAs<int32_t>(value));
}

void ReadFontSize(TControl& control, const TPropertyValue& value) {
  OwnFont(control).SetSize(PropertyValueAs<int32_t>(value));
}

void ReadFontStyle(TControl& control, const TPropertyValue& value) {
  OwnFont(control).SetStyle(PropertyValueAs<TFontStyles>(value));
}

// A font part given as a number or as one of its identifiers, looked up by IdentTo.
template <class T, bool (*IdentTo)(const String&, T&), void (TFont::*Set)(T)>
void ReadFontNumberOrIdent(TControl& control, const TPropertyValue& value) {
  // The value is worked out before OwnFont is called, so an unknown identifier throws with the
  // control's font and ParentFont untouched.
  T number = 0;
  if (value.Type() != vaIdent)
    number = PropertyValueAs<T>(value);
  else if (!IdentTo(value.AsIdent(), number))
    throw EConvertError(u"Invalid property value " + value.AsIdent());
  (OwnFont(control).*Set)(number);
}

void ReadMarginLeft(TControl& control, const TPropertyValue& value) {
  // Goes through the margin's setter, so an aligned control that uses margins is laid out again.
  control.Margins()->SetLeft(PropertyValueAs<int32_t>(value));
}
void ReadMarginTop(TControl& control, const TPropertyValue& value) {
  control.Margins()->SetTop(PropertyValueAs<int32_t>(value));
}
void ReadMarginRight(TControl& control, const TPropertyValue& value) {
  control.Margins()->SetRight(PropertyValueAs<int32_t>(value));
}
void ReadMarginBottom(TControl& control, const TPropertyValue& value) {
  control.Margins()->SetBottom(PropertyValueAs<int32_t>(value));
}

[[maybe_unused]] const bool registered = [] {
  // Parts of the font and margins are registered under dotted names, each with a function that
  // reaches into the part; plain properties use the control's setters, with the same checks and
  // layouts as calls from code.
  TPropertiesOf<TControl>()
      .Add(u"Left", &TControl::SetLeft)
      .Add(u"Top", &TControl::SetTop)
      .Add(u"Width", &TControl::SetWidth)
      .Add(u"Height", &TControl::SetHeight)
      .Add(u"Align", &TControl::SetAlign)
      .Add(u"AlignWithMargins", &TControl::SetAlignWithMargins)
      .Add(u"Margins.Left", &ReadMarginLeft)
      .Add(u"Margins.Top", &ReadMarginTop)
      .Add(u"Margins.Right", &ReadMarginRight)
      .Add(u"Margins.Bottom", &ReadMarginBottom)
      .Add(u"Visible", &TControl::SetVisible)
      .Add(u"Font.Name", &ReadFontName)
      .Add(u"Font.Height", &ReadFontHeight)
      .Add(u"Font.Size", &ReadFontSize)
      .Add(u"Font.Style", &ReadFontStyle)
      .Add(u"Font.Color", &ReadFontNumberOrIdent<TColor, IdentToColor, &TFont::SetColor>)
      .Add(u"Font.Charset", &ReadFontNumberOrIdent<TFontCharset, IdentToCharset, &TFont::SetCharset>)
      .Add(u"ParentFont", &TControl::SetParentFont)
      .Register();
  TPropertiesOf<TWinControl>().Add(u"TabOrder", &TWinControl::SetTabOrder).Register();
  return true;
}();

}  // namespace
