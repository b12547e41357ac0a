// The host's message view: the tool messages posted, in order, and how often the view was
// brought to the front; their places follow the lines of their files as they are edited.
#pragma once

#include <deque>

#include "host/services/LineChange.h"
#include "ide/ToolsAPI.h"

namespace idehost {

struct TToolMessage {
  String FileName;
  String Text;
  String Prefix;
  int32_t Line;
  int32_t Column;
  Pointer Parent;
};

class TMessageServices : public TInterfaced<IOTAMessageServices> {
 public:
  // LineRef receives the message's record, which stays valid until Clear.
  void AddToolMessage(const String& FileName, const String& MessageStr, const String& PrefixStr,
                      int32_t LineNumber, int32_t ColumnNumber, Pointer Parent, Pointer& LineRef) override;
  void ShowMessageView(const ComPtr<IOTAMessageGroup>& Group) override;

  const std::deque<TToolMessage>& ToolMessages() const { return messages_; }
  int32_t ShowCount() const { return showCount_; }
  // The file's messages follow their lines; one whose line went points where it was.
  void MoveLines(const String& FileName, const TLineChange& Change);
  void Clear();

 private:
  std::deque<TToolMessage> messages_;  // a deque, so the records handed out stay put
  int32_t showCount_ = 0;
};

}  // namespace idehost
