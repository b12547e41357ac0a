/*
 * Exercises menu items and popups: list changes, clicks, search by caption and what happens when
 * one side is freed. An item has two separate links, its owner among the components and its parent
 * in a menu's list, and several cases set the two apart to show that either can end its life. The
 * items come from NewItem and are mostly freed by their parent or owner.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/ActnPopup.h"
#include "platform/vcl/Menus.h"

namespace {

class TClickLog : public TObject {
 public:
  void Clicked(TObject* Sender) { senders.push_back(Sender); }
  std::vector<TObject*> senders;
};

// The owner frees the item, but the item is in no menu until the caller adds it to one.
TMenuItem* NewItem(TComponent* owner, const String& name, const String& caption) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  return item;
}

TEST(Menus, AnItemFreedWhileInAListLeavesIt) {
  TPopupMenu popup(nullptr);
  TMenuItem* cut = NewItem(&popup, u"ecCut", u"Cu&t");
  TMenuItem* copy = NewItem(&popup, u"ecCopy", u"&Copy");
  TMenuItem* paste = NewItem(&popup, u"ecPaste", u"&Paste");
  for (TMenuItem* item : {cut, copy, paste}) popup.Items()->Add(item);
  // The destructor has to take the item out of the menu's list and out of the owner's components.
  // A pointer left in either would be freed again with the popup.
  delete copy;
  ASSERT_EQ(popup.Items()->Count(), 2);
  EXPECT_EQ(popup.Items()->Items(1), paste);
  EXPECT_EQ(popup.Items()->IndexOf(paste), 1);
  EXPECT_EQ(popup.FindComponent(u"ecCopy"), nullptr);
}

TEST(Menus, AFreedItemTakesItsSubItemsWithIt) {
  TComponent owner(nullptr);
  TMenuItem* parent = NewItem(&owner, u"miRefactor", u"&Refactor");
  TMenuItem* child = NewItem(&owner, u"miRename", u"Re&name");
  parent->Add(child);
  EXPECT_EQ(child->Parent(), parent);
  // The child belongs to owner and not to parent, so a count of zero shows that it went as a
  // sub-item.
  delete parent;
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Menus, ListOperationsKeepOrderAndRefuseWhatThePlatformRefuses) {
  TComponent owner(nullptr);
  TMenuItem root(nullptr);
  TMenuItem* a = NewItem(&owner, u"a", u"A");
  TMenuItem* b = NewItem(&owner, u"b", u"B");
  TMenuItem* c = NewItem(&owner, u"c", u"C");
  root.Add(a);
  root.Add(c);
  root.Insert(1, b);
  EXPECT_EQ(root.IndexOf(a), 0);
  EXPECT_EQ(root.IndexOf(b), 1);
  EXPECT_EQ(root.IndexOf(c), 2);
  EXPECT_THROW(root.Add(b), EMenuError);  // already in a menu
  // root already holds b, so putting root under b would close a loop.
  EXPECT_THROW(b->Add(&root), EMenuError);
  root.Remove(b);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(root.IndexOf(b), -1);
  EXPECT_THROW(root.Remove(b), EMenuError);
  // With a and c left the list has two items, so 3 lies past the end and -1 before the start.
  EXPECT_THROW(root.Insert(3, b), EMenuError);
  EXPECT_THROW(root.Insert(-1, b), EMenuError);
  EXPECT_THROW(a->Add(a), EMenuError);
  EXPECT_THROW(root.Items(2), EMenuError);
  // Emptied here, root leaves the items to owner alone. root was declared after owner and so is
  // destroyed first.
  root.Remove(a);
  root.Remove(c);
}

TEST(Menus, ClickRunsOnClickWithTheItemAsSender) {
  TClickLog log;
  TMenuItem item(nullptr);
  item.Click();  // no handler: nothing happens
  item.SetOnClick(TNotifyEvent(&log, &TClickLog::Clicked));
  item.Click();
  EXPECT_EQ(log.senders, (std::vector<TObject*>{&item}));
  EXPECT_EQ(item.ImageIndex(), -1);
}

TEST(Menus, FindIgnoresAcceleratorsAndLetterCase) {
  TPopupMenu popup(nullptr);
  TMenuItem* tracepin = NewItem(&popup, u"miTRPNTracepin", u"Trace&pin");
  TMenuItem* ampersand = NewItem(&popup, u"miSave", u"Save && &Close");
  popup.Items()->Add(tracepin);
  popup.Items()->Add(ampersand);
  EXPECT_EQ(popup.Items()->Find(u"TRACEPIN"), tracepin);
  // An accelerator mark in the search text is ignored as well, but the rest must match as a whole:
  // "Trace" finds nothing.
  EXPECT_EQ(popup.Items()->Find(u"Trace&pin"), tracepin);
  EXPECT_EQ(popup.Items()->Find(u"save && close"), ampersand);  // "&&" is a plain ampersand
  EXPECT_EQ(popup.Items()->Find(u"Trace"), nullptr);
}

TEST(Menus, ThePopupOwnsItsRootItem) {
  auto popup = std::make_unique<TPopupMenu>(nullptr);
  EXPECT_EQ(popup->Items()->Owner(), popup.get());
  EXPECT_EQ(popup->ComponentCount(), 1);
  TComponent elsewhere(nullptr);
  // The item is owned outside the popup, so it can go with the popup only by way of the root
  // item's list.
  popup->Items()->Add(NewItem(&elsewhere, u"miForeign", u"Foreign"));
  popup.reset();  // the root item goes, and its items with it
  EXPECT_EQ(elsewhere.ComponentCount(), 0);
}

TEST(Menus, ThePopupActionBarIsAPopupMenuOfItsOwnClass) {
  TPopupActionBar bar(nullptr);
  EXPECT_EQ(bar.ClassName(), u"TPopupActionBar");
  EXPECT_TRUE(bar.InheritsFrom(TPopupMenu::StaticClass()));
  TPopupMenu plain(nullptr);
  EXPECT_FALSE(plain.InheritsFrom(TPopupActionBar::StaticClass()));
  // Classes are found by name without regard to letter case.
  EXPECT_EQ(FindClass(u"tpopupactionbar"), TPopupActionBar::StaticClass());
}

}  // namespace
