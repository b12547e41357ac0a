// Menus: items that hold sub-items and run OnClick when chosen, and the popup menu whose
// root item holds its top-level items.
#pragma once

#include <vector>

#include "platform/vcl/Classes.h"

DECLARE_EXCEPTION(EMenuError, Exception)

class TImageList;

class TMenuItem : public TComponent {
  DECLARE_CLASS(TMenuItem)
 public:
  explicit TMenuItem(TComponent* AOwner);
  // Leaves the parent item's list and frees the sub-items, as the platform does.
  ~TMenuItem() override;

  const String& Caption() const { return caption_; }  // "&" marks the accelerator key
  void SetCaption(const String& Value) { caption_ = Value; }
  int32_t ImageIndex() const { return imageIndex_; }  // -1: no image
  void SetImageIndex(int32_t Value) { imageIndex_ = Value; }
  const TNotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent Value) { onClick_ = std::move(Value); }

  // What choosing the item does: OnClick with the item as Sender.
  virtual void Click();

  TMenuItem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int Index) const;         // EMenuError out of range
  int IndexOf(const TMenuItem* Item) const;  // -1 when it is not a sub-item
  // EMenuError when Item is in a menu already, or Index is beyond Count.
  void Add(TMenuItem* Item) { Insert(Count(), Item); }
  void Insert(int Index, TMenuItem* Item);
  // Takes Item out of the list without freeing it; EMenuError when it is not there.
  void Remove(TMenuItem* Item);
  // The sub-item with this caption, "&" and letter case ignored; null when none.
  TMenuItem* Find(const String& ACaption) const;

  // Nested in a form resource, an item joins its enclosing item or menu.
  void SetParentComponent(TComponent* Value) override;

 private:
  String caption_;
  int32_t imageIndex_ = -1;
  TNotifyEvent onClick_;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
  DECLARE_CLASS(TPopupMenu)
 public:
  explicit TPopupMenu(TComponent* AOwner);

  // The root item, owned by the menu; its sub-items are the menu's top-level items.
  TMenuItem* Items() const { return items_; }
  // The images the items' ImageIndex refers to; the menu does not own them and forgets
  // them when they are freed.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);

 protected:
  void FreeNotify(TComponent* AComponent) override;

 private:
  TMenuItem* items_;
  TImageList* images_ = nullptr;
};
