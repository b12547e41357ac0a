/*
 * Checks how a Variant converts to Boolean, integer, double and string. Each test hands a table of
 * values and a conversion to ExpectConversions, which expects either the given result or an
 * EVariantError. The last test checks the text of that error.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/rtl/Variants.h"

namespace {

std::string Describe(const Variant& value) {
  // Null and Empty are named before AsString is reached, because AsString raises on Null. The type
  // number in the other results keeps the text 5 apart from the integer 5.
  if (value.IsNull()) return "Null";
  if (value.IsEmpty()) return "Empty";
  return std::to_string(static_cast<int>(value.VarType())) + ":" + StringToUtf8(value.AsString());
}

// Each case: the value and the expected result, or none when the conversion must raise.
template <class T>
struct Case {
  Variant Value;
  std::optional<T> Expected;
};

template <class T, class Convert>
void ExpectConversions(const std::vector<Case<T>>& cases, Convert convert) {
  for (const Case<T>& c : cases) {
    SCOPED_TRACE(Describe(c.Value));
    // Tests whether a result is expected, not its value: a Case<bool> that expects false still
    // takes the comparison branch.
    if (c.Expected)
      EXPECT_EQ(convert(c.Value), *c.Expected);
    else
      EXPECT_THROW(convert(c.Value), EVariantError);
  }
}

// Numbers are true when not zero, even 0.25. Text may hold either a truth name in any letter case
// or a number, with blanks around it allowed; other words raise.
TEST(Variant, ToBoolean) {
  ExpectConversions<bool>(
      {
          {Variant(), false},
          {Variant::Null(), std::nullopt},
          {true, true},
          {false, false},
          {0, false},
          {5, true},
          {-1, true},
          {0.0, false},
          {0.25, true},
          {u"True", true},
          {u"false", false},
          {u"TRUE", true},
          {u"0", false},
          {u"1", true},
          {u" 2.5 ", true},
          {u"yes", std::nullopt},
          {u"", std::nullopt},
      },
      [](const Variant& v) { return v.AsBoolean(); });
}

// True is -1, also when it comes from text. Halves go to the even neighbour, so 2.5 gives 2 but
// 3.5 gives 4, and the text 1.5 gives 2. Values outside the 64-bit range raise instead of
// wrapping: 9223372036854775808 is one too many.
TEST(Variant, ToInteger) {
  ExpectConversions<int64_t>(
      {
          {Variant(), 0},
          {Variant::Null(), std::nullopt},
          {true, -1},
          {false, 0},
          {42, 42},
          {int64_t{1} << 40, int64_t{1} << 40},
          {2.5, 2},  // halves round to even
          {3.5, 4},
          {-2.5, -2},
          {1e30, std::nullopt},
          {u"-17", -17},
          {u"$1F", 31},
          {u"1.5", 2},
          {u"True", -1},
          {u"-9223372036854775808", INT64_MIN},
          {u"9223372036854775808", std::nullopt},
          {u"12abc", std::nullopt},
      },
      [](const Variant& v) { return v.AsInteger(); });
}

// The text inf must raise, although the C library's number parsers accept it.
TEST(Variant, ToDouble) {
  ExpectConversions<double>(
      {
          {Variant(), 0.0},
          {Variant::Null(), std::nullopt},
          {true, -1.0},
          {7, 7.0},
          {u"2.5", 2.5},
          {u"-1e3", -1000.0},
          {u"False", 0.0},
          {u"inf", std::nullopt},
          {u"two", std::nullopt},
      },
      [](const Variant& v) { return v.AsDouble(); });
}

// Doubles keep at most 15 significant digits, which is why the 18-digit value is rounded to end in
// 346. The exponent form starts between 0.0001 and 1e-5 for small values and carries no plus sign
// or padding.
TEST(Variant, ToString) {
  ExpectConversions<String>(
      {
          {Variant(), u""},
          {Variant::Null(), std::nullopt},
          {true, u"True"},
          {false, u"False"},
          {-42, u"-42"},
          {1.5, u"1.5"},
          {0.1, u"0.1"},
          {-0.0, u"0"},
          {1e20, u"1E20"},
          {1e-5, u"1E-5"},
          {0.0001, u"0.0001"},
          {123456789012345678.0, u"1.23456789012346E17"},
          {u"text", u"text"},
      },
      [](const Variant& v) { return v.AsString(); });
}

TEST(Variant, ConversionErrorNamesBothTypes) {
  try {
    Variant::Null().AsBoolean();
    FAIL() << "converted";
  } catch (const EVariantError& error) {
    EXPECT_EQ(error.Message(), u"Could not convert variant of type (Null) into type (Boolean)");
  }
}

}  // namespace
