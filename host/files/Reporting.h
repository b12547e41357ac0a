// The two shapes, besides the errors every part raises, in which the host tells the user what it
// met: input that is malformed, and notices.
#pragma once

#include <functional>

#include "platform/rtl/System.h"

namespace idehost {

// Input that is not what it should be: a file's text, a line of it, an argument. The message
// names the input, and the line where one is known ("FILE:LINE: what is wrong", "FILE: what is
// wrong"), so the user can mend it; the command line, which has no name, says what alone.
class EMalformedInput : public Exception {
 public:
  explicit EMalformedInput(const String& What) : Exception(What) {}
  EMalformedInput(const String& Input, int Line, const String& What)
      : Exception(Input + (Line > 0 ? u":" + IntToStr(Line) : String()) + u": " + What) {}
  String ClassName() const override { return u"EMalformedInput"; }
};

// A notice: a line the user is told that is no failure (a hive saved in another form than the
// one it was read in). A part that may have one takes a TNotify from whoever shows them.
using TNotify = std::function<void(const String& Notice)>;

}  // namespace idehost
