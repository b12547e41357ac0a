// The pictures idehost draws of what the IDE shows (the options page, the About box).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/rtl/System.h"

namespace idehost {

// Text as SVG's character data and attribute values may hold it, in UTF-8.
std::string XmlEscaped(const String& Text);

struct TSvgPoint {
  int X = 0, Y = 0;
};

struct TSvgRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

struct TSvgTextStyle {
  bool Bold = false;
  int FontSize = 0;  // 0: the picture's
  const char* Fill = "#000000";
  std::optional<TSvgRect> Clip = std::nullopt;  // what shows of the text, as its control cuts it; none: all
};

// Builds an SVG picture shape by shape, in pixels. Its texts share the picture's font family
// and keep their blanks as they are.
class TSvgWriter {
 public:
  TSvgWriter(std::string FontFamily, int FontSize)
      : fontFamily_(std::move(FontFamily)), fontSize_(FontSize) {}

  // A null Stroke draws no outline.
  void Rect(int X, int Y, int Width, int Height, const char* Fill, const char* Stroke = nullptr);
  void Line(int X1, int Y1, int X2, int Y2, const char* Stroke);
  void Polyline(std::initializer_list<TSvgPoint> Points, const char* Stroke, int StrokeWidth);
  // Y is the text's baseline.
  void Text(int X, int Y, const String& Text, const TSvgTextStyle& Style = {});

  // The picture of what was drawn.
  std::string Finish(int Width, int Height) const;

 private:
  std::string fontFamily_;
  int fontSize_;
  std::string shapes_;
  int clips_ = 0;
};

}  // namespace idehost
