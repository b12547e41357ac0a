#include "host/services/EnvironmentOptions.h"

#include <algorithm>

namespace idehost {

void TEnvironmentOptionsServices::RegisterAddInOptions(const ComPtr<INTAAddInOptions>& Options) {
  if (!Options || std::find(pages_.begin(), pages_.end(), Options) != pages_.end()) return;
  pages_.push_back(Options);
}

void TEnvironmentOptionsServices::UnregisterAddInOptions(const ComPtr<INTAAddInOptions>& Options) {
  if (std::find(pages_.begin(), pages_.end(), Options) == pages_.end()) return;
  if (onUnregister_) onUnregister_(*Options);
  // Looked up again: the handler may have changed the list.
  const auto found = std::find(pages_.begin(), pages_.end(), Options);
  if (found == pages_.end()) return;
  // Out of the list first: the page may go with this last reference and must not be seen.
  const ComPtr<INTAAddInOptions> page = std::move(*found);
  pages_.erase(found);
}

ComPtr<INTAAddInOptions> TEnvironmentOptionsServices::FindPage(const String& Caption) const {
  for (const ComPtr<INTAAddInOptions>& page : pages_)
    if (SameText(page->GetCaption(), Caption)) return page;
  return {};
}

}  // namespace idehost
