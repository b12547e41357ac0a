// The popup menu the IDE's editor uses: a popup menu of a class of its own.
#pragma once

#include "platform/vcl/Menus.h"

class TPopupActionBar : public TPopupMenu {
  DECLARE_CLASS(TPopupActionBar)
 public:
  using TPopupMenu::TPopupMenu;
};
