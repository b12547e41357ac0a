/*
 * Compares the results of Format with literal texts and checks that a format which does not fit
 * its arguments raises EConvertError.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/rtl/SysUtils.h"

namespace {

TEST(Format, Specifiers) {
  const String name = u"Tracepin";
  // An explicit index also moves the position: after %0:s the plain %s takes argument 1, which
  // gives "B A B". A * takes its width from the arguments, so 4 and -7 give "  -7".
  const struct {
    String Expected;
    String Result;
  } cases[] = {
      {u"no specifiers", Format(u"no specifiers", {})},
      {u"-42 and 7", Format(u"%d and %d", {-42, 7})},
      {u"-2147483648", Format(u"%d", {INT32_MIN})},
      {u"65535", Format(u"%d", {uint16_t{65535}})},
      {u"4294967295", Format(u"%d", {uint32_t{4294967295u}})},
      {u"Tracepin for IDE", Format(u"%s for %s", {name, u"IDE"})},
      {u"100%", Format(u"%d%%", {100})},
      {u"B A B", Format(u"%1:s %0:s %s", {u"A", u"B"})},
      {u"[   42][42   ][0042][Tra]", Format(u"[%5d][%-5d][%.4d][%.3s]", {42, 42, 42, name})},
      {u"[  -7][-007]", Format(u"[%*d][%.3d]", {4, -7, -7})},
      {u"FF 4294967295", Format(u"%x %u", {255, -1})},
      {u"  ", Format(u"%s%s", {u" ", u" "})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Result, c.Expected);
}

TEST(Format, MismatchesRaiseConvertError) {
  // Besides wrong types, the rows cover too few arguments, an unfinished and an unknown specifier,
  // and index 2 where only 0 and 1 exist.
  const struct {
    const char16_t* Fmt;
    std::initializer_list<TVarRec> Args;
  } cases[] = {
      {u"%d", {u"text"}}, {u"%s", {5}},      {u"%d %d", {1}},     {u"%", {1}},
      {u"%q", {1}},       {u"%2:d", {1, 2}}, {u"%*d", {u"x", 1}},
  };
  for (const auto& c : cases) EXPECT_THROW(Format(c.Fmt, c.Args), EConvertError) << StringToUtf8(c.Fmt);
  try {
    Format(u"%d", {u"x"});
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Format '%d' invalid or incompatible with argument");
  }
}

}  // namespace
