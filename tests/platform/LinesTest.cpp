/*
 * Runs one table of texts through both SplitLines and FindLine, so the two have to agree on where
 * lines begin and end.
 */
#include <gtest/gtest.h>

#include "platform/rtl/StringLists.h"

namespace {

struct TLinesCase {
  std::u16string_view Text;
  std::vector<String> Lines;
};

// A break ends a line and does not open another: "a\r\n" is one line, and the empty text has none.
const TLinesCase LinesCases[] = {
    {u"", {}},
    {u"abc", {u"abc"}},
    {u"a\r\nb", {u"a", u"b"}},
    {u"a\rb\nc", {u"a", u"b", u"c"}},
    {u"a\r\n", {u"a"}},
    {u"a\n\n", {u"a", u""}},
    {u"\r\n", {u""}},
    {u"\n\r", {u"", u""}},  // LF then CR are two breaks, not one pair
    {u"a\r\r\nb", {u"a", u"", u"b"}},
    {u"\r\n\r\nx", {u"", u"", u"x"}},
};

TEST(Lines, SplitLikeTheStringList) {
  for (const TLinesCase& c : LinesCases)
    EXPECT_EQ(SplitLines(c.Text), c.Lines) << StringToUtf8(String(c.Text));
}

TEST(Lines, FindLineAgreesWithSplitLines) {
  for (const TLinesCase& c : LinesCases) {
    const auto count = static_cast<int32_t>(c.Lines.size());
    // Starts at -1 and goes one past the last line, so numbers outside the valid range 1 to count
    // are tried too.
    for (int32_t number = -1; number <= count + 1; ++number) {
      const std::optional<std::u16string_view> line = FindLine(c.Text, number);
      if (number >= 1 && number <= count) {
        ASSERT_TRUE(line) << number;
        EXPECT_EQ(*line, c.Lines[static_cast<size_t>(number - 1)]);
      } else {
        EXPECT_FALSE(line) << number;
      }
    }
  }
}

}  // namespace
