// The host's editor services: the front-most edit buffer and its top view.
#pragma once

#include "host/services/EditBuffer.h"

namespace idehost {

class TEditorServices : public TInterfaced<IOTAEditorServices> {
 public:
  ComPtr<IOTAEditView> TopView() override;  // empty while no buffer is open
  ComPtr<IOTAEditBuffer> TopBuffer() override { return topBuffer_; }

  // Empty for none.
  void SetTopBuffer(ComPtr<TEditBuffer> Buffer) { topBuffer_ = std::move(Buffer); }
  const ComPtr<TEditBuffer>& Top() const { return topBuffer_; }

 private:
  ComPtr<TEditBuffer> topBuffer_;
};

}  // namespace idehost
