// The errors that reach Application's exception handler, for tests that set it to Record.
#pragma once

#include <vector>

#include "platform/rtl/System.h"

class TErrorLog : public TObject {
 public:
  void Record(TObject* Sender, const Exception& E) {
    senders.push_back(Sender);
    texts.push_back(E.ClassName() + u": " + E.Message());
  }
  std::vector<TObject*> senders;
  std::vector<String> texts;  // "CLASS: MESSAGE"
};
