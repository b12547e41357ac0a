// The IDE's register of add-in pages for its options dialog.
#pragma once

#include <functional>
#include <vector>

#include "ide/ToolsAPI.h"

namespace idehost {

// Keeps the registered pages in the order they came, holding a reference to each until
// it is unregistered.
class TEnvironmentOptionsServices : public TInterfaced<INTAEnvironmentOptionsServices> {
 public:
  // A page registered already keeps its place.
  void RegisterAddInOptions(const ComPtr<INTAAddInOptions>& Options) override;
  // A page that is not registered is ignored; OnUnregister hears of a registered one before
  // it is dropped.
  void UnregisterAddInOptions(const ComPtr<INTAAddInOptions>& Options) override;
  void SetOnUnregister(std::function<void(INTAAddInOptions& Page)> Handler) {
    onUnregister_ = std::move(Handler);
  }

  const std::vector<ComPtr<INTAAddInOptions>>& Pages() const { return pages_; }
  // The first page with that caption (letter case ignored), or empty.
  ComPtr<INTAAddInOptions> FindPage(const String& Caption) const;
  // Hands over the pages still registered and forgets them.
  std::vector<ComPtr<INTAAddInOptions>> TakePages() { return std::move(pages_); }

 private:
  std::vector<ComPtr<INTAAddInOptions>> pages_;
  std::function<void(INTAAddInOptions& Page)> onUnregister_;
};

}  // namespace idehost
