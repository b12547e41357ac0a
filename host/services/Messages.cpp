#include "host/services/Messages.h"

#include <tuple>

namespace idehost {

void TMessageServices::AddToolMessage(const String& FileName, const String& MessageStr,
                                      const String& PrefixStr, int32_t LineNumber, int32_t ColumnNumber,
                                      Pointer Parent, Pointer& LineRef) {
  LineRef = &messages_.emplace_back(
      TToolMessage{FileName, MessageStr, PrefixStr, LineNumber, ColumnNumber, Parent});
}

void TMessageServices::ShowMessageView(const ComPtr<IOTAMessageGroup>&) {
  ++showCount_;
}

void TMessageServices::MoveLines(const String& FileName, const TLineChange& Change) {
  for (TToolMessage& message : messages_)
    if (SameText(message.FileName, FileName))
      std::tie(message.Line, message.Column) = Change.PlaceAfter(message.Line, message.Column);
}

void TMessageServices::Clear() {
  // Line references handed out earlier dangle from here on.
  messages_.clear();
  showCount_ = 0;
}

}  // namespace idehost
