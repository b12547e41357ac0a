// The items of the screen's popup menus that a plug-in put there.
#pragma once

#include <vector>

#include "platform/vcl/Menus.h"

namespace idehost {

// Items whose click is bound: the IDE's own items bind none, so a bound one was put there by
// a plug-in and would call into it.
std::vector<TMenuItem*> BoundPopupMenuItems();

}  // namespace idehost
