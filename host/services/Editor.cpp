/*
 * Asks the front-most buffer for its top view anew at each call.
 */
#include "host/services/Editor.h"

namespace idehost {

ComPtr<IOTAEditView> TEditorServices::TopView() {
  if (!topBuffer_) return {};
  return topBuffer_->TopView();
}

}  // namespace idehost
