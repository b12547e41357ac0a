// What a call raised, for tests that compare it with a table's row.
#pragma once

#include <string>

#include "platform/rtl/System.h"

// The message (UTF-8) of the E that Call raises; empty when it raises none.
template <class E, class F>
std::string RaisedMessage(F&& Call) {
  try {
    Call();
  } catch (const E& error) {
    return StringToUtf8(error.Message());
  }
  return {};
}
