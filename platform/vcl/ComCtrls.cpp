/*
 * Implements the list view's items, columns and selection. Changes to an item's caption, check box
 * or selection go through its setters, which call the list's Change and so raise OnChange; setting
 * a value it already has raises nothing. The calls that play the user's part first ask the list's
 * options, then use the same setters. Items and columns are owned by their collections, and the
 * list registers its properties during static initialisation.
 */
#include "platform/vcl/ComCtrls.h"

#include <algorithm>

#include "platform/vcl/PropertyTable.h"

DEFINE_CLASS(TListColumn, TObject)
DEFINE_COMPONENT_CLASS(TListView, TWinControl)

TListColumn* TListColumns::Add() {
  // The column is allocated on its own, so the pointer stays valid when the vector grows.
  return columns_.emplace_back(std::make_unique<TListColumn>()).get();
}

TListColumn* TListColumns::Items(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  return columns_[static_cast<size_t>(Index)].get();
}

// Searched for on each call, so it stays right after earlier items are deleted, at a cost that
// grows with the list.
int TListItem::Index() const {
  return listView_->Items()->IndexOf(this);
}

void TListItem::SetCaption(const String& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  listView_->Change(this, ctText);
}

void TListItem::SetChecked(bool Value) {
  if (Value == checked_) return;
  checked_ = Value;
  listView_->Change(this, ctState);
}

void TListItem::SetSelected(bool Value) {
  if (Value == selected_) return;
  // The old selection goes first, so OnChange comes twice: for the previous item, while Selected()
  // is null, then for this one.
  if (Value)
    if (TListItem* previous = listView_->Selected()) previous->SetSelected(false);
  selected_ = Value;
  listView_->Change(this, ctState);
}

void TListItem::Delete() {
  // This destroys the item itself, so nothing may use it afterwards.
  listView_->Items()->Delete(Index());
}

TListItem* TListItems::Add() {
  return items_.emplace_back(std::unique_ptr<TListItem>(new TListItem(listView_))).get();
}

TListItem* TListItems::Item(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  return items_[static_cast<size_t>(Index)].get();
}

void TListItems::Delete(int Index) {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  // Later items move down by one, and no OnChange is raised, even for a selected item.
  items_.erase(items_.begin() + Index);
}

int TListItems::IndexOf(const TListItem* Item) const {
  const auto it =
      std::find_if(items_.begin(), items_.end(), [Item](const auto& item) { return item.get() == Item; });
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner) {}

TListItem* TListView::Selected() const {
  for (int i = 0; i < items_.Count(); ++i)
    if (items_.Item(i)->Selected()) return items_.Item(i);
  return nullptr;
}

void TListView::Change(TListItem* Item, TItemChange What) {
  onChange_(this, Item, What);
}

bool TListView::ClickCheckBox(TListItem* Item) {
  if (!checkboxes_) return false;
  // Goes through SetChecked, so the click raises OnChange with ctState; the result tells whether
  // the click was accepted, not the new state.
  Item->SetChecked(!Item->Checked());
  return true;
}

bool TListView::EditCaption(TListItem* Item, const String& Text) {
  // A refused edit changes nothing; an accepted one returns true even when the text is the same
  // and no event follows.
  if (readOnly_) return false;
  Item->SetCaption(Text);
  return true;
}

template <>
struct TEnumIdents<TViewStyle> {
  static constexpr std::array<std::pair<const char16_t*, TViewStyle>, 4> Values{
      {{u"vsIcon", vsIcon}, {u"vsSmallIcon", vsSmallIcon}, {u"vsList", vsList}, {u"vsReport", vsReport}}};
};

namespace {

void ReadColumns(TListView& listView, const TPropertyValue& value) {
  // Built on the first call and shared by all list views.
  static const TPropertyTable columnProperties = TPropertiesOf<TListColumn>()
                                                     .Add(u"Caption", &TListColumn::SetCaption)
                                                     .Add(u"AutoSize", &TListColumn::SetAutoSize)
                                                     .Add(u"Width", &TListColumn::SetWidth)
                                                     .Table();
  // Each call of the lambda appends a column and hands it over to be filled; columns already in
  // the list stay.
  value.ReadCollection(columnProperties, [&]() -> TObject& { return *listView.Columns()->Add(); });
}

[[maybe_unused]] const bool registered = [] {
  RegisterClass(TListView::StaticClass());
  TPropertiesOf<TListView>()
      .Add(u"Checkboxes", &TListView::SetCheckboxes)
      .Add(u"Columns", &ReadColumns)
      .Add(u"GridLines", &TListView::SetGridLines)
      .Add(u"ReadOnly", &TListView::SetReadOnly)
      .Add(u"RowSelect", &TListView::SetRowSelect)
      .Add(u"ViewStyle", &TListView::SetViewStyle)
      .Add(u"OnChange", &TListView::SetOnChange)
      .Register();
  return true;
}();

}  // namespace
