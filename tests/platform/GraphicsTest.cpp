/*
 * Checks how a font converts between size and height, what Assign copies and how colour and
 * charset names are looked up.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/vcl/Graphics.h"

namespace {

// The height is the size times -96 / 72, rounded: 8 gives -10.67 and so -11, 10 gives -13.33 and
// so -13. The sign turns both ways, so -12 gives 16.
TEST(Graphics, FontSizeAndHeightConvertAtPixelsPerInch) {
  TFont font;
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Size(), 8);
  const struct {
    int32_t Size;
    int32_t Height;
  } cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {-12, 16}};
  for (const auto& c : cases) {
    font.SetSize(c.Size);
    EXPECT_EQ(font.Height(), c.Height) << c.Size;
    EXPECT_EQ(font.Size(), c.Size) << c.Size;
  }
  // A form may give any size: the height beyond int32's range stays at its ends.
  font.SetSize(std::numeric_limits<int32_t>::max());
  // The conversion turns the sign, so the largest size ends at the smallest height and the other
  // way round.
  EXPECT_EQ(font.Height(), std::numeric_limits<int32_t>::min());
  font.SetSize(std::numeric_limits<int32_t>::min());
  EXPECT_EQ(font.Height(), std::numeric_limits<int32_t>::max());
}

TEST(Graphics, FontAssignCopiesEveryProperty) {
  TFont source;
  source.SetName(u"Courier New");
  source.SetHeight(-13);
  source.SetStyle({fsBold, fsItalic});
  source.SetColor(clRed);
  source.SetCharset(ANSI_CHARSET);
  TFont copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Name(), u"Courier New");
  EXPECT_EQ(copy.Height(), -13);
  EXPECT_EQ(copy.Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(copy.Color(), clRed);
  EXPECT_EQ(copy.Charset(), ANSI_CHARSET);
}

TEST(Graphics, IdentifiersOfColoursAndCharsets) {
  TColor color = 0;
  EXPECT_TRUE(IdentToColor(u"clLime", color));
  EXPECT_EQ(color, 0x00FF00);
  EXPECT_TRUE(IdentToColor(u"CLWINDOWTEXT", color));
  EXPECT_EQ(color, clWindowText);
  // A longer name that merely begins with a known one is refused, and the failed lookup leaves
  // color as it was.
  EXPECT_FALSE(IdentToColor(u"clLimey", color));
  EXPECT_EQ(color, clWindowText);
  TFontCharset charset = 0;
  EXPECT_TRUE(IdentToCharset(u"DEFAULT_CHARSET", charset));
  EXPECT_EQ(charset, 1);
  EXPECT_FALSE(IdentToCharset(u"NO_CHARSET", charset));
}

}  // namespace
