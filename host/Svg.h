// The pictures idehost draws of what the IDE shows (the options page, the About box).
#pragma once

#include <string>

#include "platform/rtl/System.h"

namespace idehost {

// Text as SVG's character data and attribute values may hold it, in UTF-8.
std::string XmlEscaped(const String& Text);
// Writes Svg to Path, or raises EScriptError naming the path.
void WriteSvgFile(const std::string& Path, const std::string& Svg);

}  // namespace idehost
