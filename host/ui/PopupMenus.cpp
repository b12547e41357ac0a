/*
 * Walks every form on the screen, then the popup menus among each form's components, then the
 * components each menu owns, and collects the menu items with a click handler. An item owned by
 * the form instead of its menu is passed over.
 */
#include "host/ui/PopupMenus.h"

#include "platform/vcl/Forms.h"

namespace idehost {

std::vector<TMenuItem*> BoundPopupMenuItems() {
  std::vector<TMenuItem*> items;
  for (int f = 0; f < Screen->FormCount(); ++f) {
    const TCustomForm* form = Screen->Forms(f);
    for (int c = 0; c < form->ComponentCount(); ++c) {
      const TComponent* popup = form->Components(c);
      if (!popup->InheritsFrom(TPopupMenu::StaticClass())) continue;
      for (int i = 0; i < popup->ComponentCount(); ++i) {
        TComponent* component = popup->Components(i);
        if (!component->InheritsFrom(TMenuItem::StaticClass())) continue;
        auto* item = static_cast<TMenuItem*>(component);
        if (item->OnClick()) items.push_back(item);
      }
    }
  }
  return items;
}

}  // namespace idehost
