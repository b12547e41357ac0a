/*
 * Builds menus as a tree of items in which each item knows its parent and the parent lists its
 * sub-items. Insert and Remove change both sides together, and the destructor depends on that link
 * to detach an item. A popup menu adds a root item, to which items read from a form resource are
 * attached through SetParentComponent.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/vcl/ImgList.h"
#include "platform/vcl/PropertyTable.h"

DEFINE_COMPONENT_CLASS(TMenuItem, TComponent)
DEFINE_COMPONENT_CLASS(TPopupMenu, TComponent)

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // Leaving the parent first keeps the parent from deleting this item a second time.
  if (parent_) parent_->Remove(this);
  while (!items_.empty()) delete items_.back();  // each leaves the list as it goes
}

void TMenuItem::Click() {
  onClick_(this);
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError(u"Menu index out of range");
  return items_[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  const auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item->parent_) throw EMenuError(u"Menu inserted twice");
  // The walk starts at this item, so adding an item to itself is refused as well as adding it
  // below one of its own sub-items; either would make a cycle. All checks come before the first
  // change.
  for (const TMenuItem* ancestor = this; ancestor; ancestor = ancestor->parent_)
    if (ancestor == Item) throw EMenuError(u"Menu inserted into itself");
  // An Index equal to Count is allowed and appends.
  if (Index < 0 || Index > Count()) throw EMenuError(u"Menu index out of range");
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) throw EMenuError(u"Sub-menu is not in menu");
  items_.erase(items_.begin() + index);
  Item->parent_ = nullptr;
}

namespace {

String StripHotkey(const String& caption) {
  String result;
  // An ampersand is skipped and the character after it is copied unexamined, so "Save && E&xit"
  // becomes "Save & Exit". A lone ampersand at the end is dropped.
  for (size_t i = 0; i < caption.size(); ++i) {
    // "&&" stands for a plain ampersand.
    if (caption[i] == u'&' && i + 1 < caption.size())
      ++i;
    else if (caption[i] == u'&')
      continue;
    result += caption[i];
  }
  return result;
}

}  // namespace

// Both captions are stripped, so "&Open" finds "Ope&n". Only direct sub-items are searched, and
// the first match wins.
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  const String wanted = StripHotkey(ACaption);
  for (TMenuItem* item : items_)
    if (SameText(StripHotkey(item->caption_), wanted)) return item;
  return nullptr;
}

// A null Value fails both casts and so ends in the exception too.
void TMenuItem::SetParentComponent(TComponent* Value) {
  if (auto* menu = dynamic_cast<TPopupMenu*>(Value))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(Value))
    item->Add(this);
  else
    throw EMenuError(u"Menu item " + Name() + u" is not in a menu");
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)) {}

void TPopupMenu::SetImages(TImageList* Value) {
  // The early return keeps the notification for the same list from being removed and requested
  // again.
  if (Value == images_) return;
  if (images_) RemoveFreeNotification(images_);
  images_ = Value;
  if (images_) FreeNotification(images_);
}

// Clears the pointer when the image list is freed, so Images never returns a dangling one. Other
// components are ignored.
void TPopupMenu::FreeNotify(TComponent* AComponent) {
  if (AComponent == images_) images_ = nullptr;
}

namespace {

[[maybe_unused]] const bool registered = [] {
  RegisterClass(TMenuItem::StaticClass());
  TPropertiesOf<TMenuItem>()
      .Add(u"Caption", &TMenuItem::SetCaption)
      .Add(u"ImageIndex", &TMenuItem::SetImageIndex)
      .Add(u"OnClick", &TMenuItem::SetOnClick)
      .Register();
  RegisterClass(TPopupMenu::StaticClass());
  return true;
}();

}  // namespace
