/*
 * Escapes text for the SVG pictures and writes finished ones to disk, raising a script error when
 * that fails.
 */
#include "host/Svg.h"

#include <fstream>

#include "host/ScriptRunner.h"

namespace idehost {

std::string XmlEscaped(const String& Text) {
  std::string result;
  for (char c : StringToUtf8(Text)) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

void WriteSvgFile(const std::string& Path, const std::string& Svg) {
  std::ofstream file(Path, std::ios::binary);
  // Without the flush, an error held back by buffering would surface only in the destructor, which
  // reports nothing.
  if (!(file << Svg) || !file.flush()) throw EScriptError(Utf8ToString("cannot write " + Path));
}

}  // namespace idehost
