// List views: a list of items with captions, optional check boxes and a selection, shown
// in columns in the report style.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"

enum class TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
using enum TViewStyle;

// What changed about an item.
enum class TItemChange : uint8_t { ctText, ctImage, ctState };
using enum TItemChange;

class TListView;
class TListItem;

using TLVChangeEvent = TMethod<TObject*, TListItem*, TItemChange>;

class TListColumn : public TObject {
  DECLARE_CLASS(TListColumn)
 public:
  TListColumn() = default;
  const String& Caption() const { return caption_; }
  void SetCaption(const String& Value) { caption_ = Value; }
  // An auto-sized column takes the width the list leaves it.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value) { autoSize_ = Value; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value) { width_ = Value; }

 private:
  String caption_;
  bool autoSize_ = false;
  int32_t width_ = 50;
};

class TListColumns {
 public:
  // The new column belongs to the collection.
  TListColumn* Add();
  int Count() const { return static_cast<int>(columns_.size()); }
  TListColumn* Items(int Index) const;  // EListError out of range

 private:
  std::vector<std::unique_ptr<TListColumn>> columns_;
};

class TListItem {
 public:
  TListView* ListView() const { return listView_; }
  int Index() const;

  // Each change raises the list's OnChange: ctText for the caption, ctState for the check
  // box and the selection.
  const String& Caption() const { return caption_; }
  void SetCaption(const String& Value);
  bool Checked() const { return checked_; }
  void SetChecked(bool Value);
  // Selecting an item takes the selection from the item that had it.
  bool Selected() const { return selected_; }
  void SetSelected(bool Value);

  // Frees the item; it leaves the list.
  void Delete();

 private:
  friend class TListItems;
  explicit TListItem(TListView& ListView) : listView_(&ListView) {}

  TListView* listView_;
  String caption_;
  bool checked_ = false;
  bool selected_ = false;
};

class TListItems {
 public:
  explicit TListItems(TListView& ListView) : listView_(ListView) {}

  // The new item, last in the list, belongs to the list.
  TListItem* Add();
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int Index) const;  // EListError out of range
  TListItem* operator[](int Index) const { return Item(Index); }
  void Delete(int Index);
  void Clear() { items_.clear(); }

 private:
  friend class TListItem;
  int IndexOf(const TListItem* Item) const;

  TListView& listView_;
  std::vector<std::unique_ptr<TListItem>> items_;
};

class TListView : public TWinControl {
  DECLARE_CLASS(TListView)
 public:
  explicit TListView(TComponent* AOwner);

  TListColumns* Columns() { return &columns_; }
  TListItems* Items() { return &items_; }
  // The first selected item; null when none is.
  TListItem* Selected() const;

  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool Value) { checkboxes_ = Value; }
  // Keeps the user from editing item captions; the check boxes stay operable.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  bool GridLines() const { return gridLines_; }
  void SetGridLines(bool Value) { gridLines_ = Value; }
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool Value) { rowSelect_ = Value; }
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle Value) { viewStyle_ = Value; }

  const TLVChangeEvent& OnChange() const { return onChange_; }
  void SetOnChange(TLVChangeEvent Value) { onChange_ = std::move(Value); }

  // What the user does, for the host to play: a click on an item selects it; a click on
  // its check box toggles it, and editing its caption in place changes it, if the list
  // lets that happen (check boxes need Checkboxes, editing is kept from a ReadOnly list).
  void ClickItem(TListItem* Item) { Item->SetSelected(true); }
  bool ClickCheckBox(TListItem* Item);
  bool EditCaption(TListItem* Item, const String& Text);

 protected:
  virtual void Change(TListItem* Item, TItemChange What);

 private:
  friend class TListItem;

  TListColumns columns_;
  TListItems items_{*this};
  bool checkboxes_ = false;
  bool readOnly_ = false;
  bool gridLines_ = false;
  bool rowSelect_ = false;
  TViewStyle viewStyle_ = vsIcon;
  TLVChangeEvent onChange_;
};
