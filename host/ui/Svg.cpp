/*
 * Builds an SVG picture as text: each drawing call appends one finished element to shapes_, and
 * Finish wraps what has gathered in the svg root. Later shapes therefore paint over earlier ones.
 * Only the characters of a text pass through XmlEscaped; colours, the font family and other
 * attribute values are written as given, so they must already be valid inside double quotes.
 */
#include "host/ui/Svg.h"

#include <algorithm>

namespace idehost {

namespace {

// XML 1.0 cannot carry these at all, not even as references, so a picture of a template
// holding one shows the replacement character instead of being ill-formed.
bool XmlCannotHold(char16_t Unit) {
  return (Unit < 0x20 && Unit != u'\t' && Unit != u'\n' && Unit != u'\r') || Unit == 0xFFFE || Unit == 0xFFFF;
}

}  // namespace

std::string XmlEscaped(const String& Text) {
  String holdable = Text;
  // Replaced while the text is still UTF-16 units: in UTF-8 a unit such as 0xFFFE is three bytes,
  // and the test below on single bytes could not see it.
  std::replace_if(holdable.begin(), holdable.end(), XmlCannotHold, u'\uFFFD');
  std::string result;
  // Going byte by byte cannot split a character, as every byte of a multi-byte UTF-8 sequence is
  // 0x80 or above and so never equals one of the escaped ones.
  for (char c : StringToUtf8(holdable)) {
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

namespace {

std::string Attribute(const char* Name, const std::string& Value) {
  return std::string(" ") + Name + "=\"" + Value + '"';
}

std::string Attribute(const char* Name, int Value) {
  return Attribute(Name, std::to_string(Value));
}

}  // namespace

void TSvgWriter::Rect(int X, int Y, int Width, int Height, const char* Fill, const char* Stroke) {
  shapes_ += "<rect" + Attribute("x", X) + Attribute("y", Y) + Attribute("width", Width) +
             Attribute("height", Height) + Attribute("fill", Fill) +
             (Stroke ? Attribute("stroke", Stroke) : std::string()) + "/>\n";
}

void TSvgWriter::Line(int X1, int Y1, int X2, int Y2, const char* Stroke) {
  shapes_ += "<line" + Attribute("x1", X1) + Attribute("y1", Y1) + Attribute("x2", X2) + Attribute("y2", Y2) +
             Attribute("stroke", Stroke) + "/>\n";
}

void TSvgWriter::Polyline(std::initializer_list<TSvgPoint> Points, const char* Stroke, int StrokeWidth) {
  std::string points;
  // The separator goes before each point but the first: (1,2) and (3,4) give "1,2 3,4".
  for (const TSvgPoint& point : Points)
    points += (points.empty() ? "" : " ") + std::to_string(point.X) + ',' + std::to_string(point.Y);
  // SVG fills a polyline with black by default, so "none" is needed to leave just the stroke.
  shapes_ += "<polyline" + Attribute("points", points) + Attribute("fill", "none") +
             Attribute("stroke", Stroke) + Attribute("stroke-width", StrokeWidth) + "/>\n";
}

void TSvgWriter::Text(int X, int Y, const String& Text, const TSvgTextStyle& Style) {
  std::string clipped;
  if (Style.Clip) {
    // The counter gives each clip path of this picture its own id ("clip1", "clip2"), since the
    // group finds its clip path by that id.
    const std::string id = "clip" + std::to_string(++clips_);
    const TSvgRect& clip = *Style.Clip;
    shapes_ += "<clipPath" + Attribute("id", id) + "><rect" + Attribute("x", clip.X) +
               Attribute("y", clip.Y) + Attribute("width", clip.Width) + Attribute("height", clip.Height) +
               "/></clipPath>\n<g" + Attribute("clip-path", "url(#" + id + ")") + ">";
    clipped = "</g>";
  }
  shapes_ += "<text" + Attribute("x", X) + Attribute("y", Y) + Attribute("fill", Style.Fill) +
             (Style.Bold ? Attribute("font-weight", "bold") : std::string()) +
             (Style.FontSize ? Attribute("font-size", Style.FontSize) : std::string()) +
             " xml:space=\"preserve\">" + XmlEscaped(Text) + "</text>" + clipped + "\n";
}

std::string TSvgWriter::Finish(int Width, int Height) const {
  // The font set on the root is inherited by every text; one with a FontSize of its own overrides
  // the size. Nothing is reset, so drawing may go on and Finish be called again.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + Attribute("width", Width) +
         Attribute("height", Height) + Attribute("font-family", fontFamily_) +
         Attribute("font-size", fontSize_) + ">\n" + shapes_ + "</svg>\n";
}

}  // namespace idehost
