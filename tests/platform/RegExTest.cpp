/*
 * Checks the TRegEx wrapper against fixed answers: where a pattern matches, what a hit and a miss
 * report, and which failures raise. A pattern and its options go into a TRegEx, Match returns a
 * TMatch, and the tests read Success, Index, Length and Value from it. The word table runs once
 * with roCompiled and once without, and both runs must agree. Errors in a pattern surface in the
 * constructor, errors in a search in Match.
 */
#include <gtest/gtest.h>

#include "platform/rtl/RegularExpressions.h"

namespace {

const TRegExOptions kProjectCheckOptions{roIgnoreCase, roMultiLine, roCompiled};

struct WordCase {
  const char16_t* Pattern;
  const char16_t* Input;
  // Counted from 1 in UTF-16 units: the emoji before "begin" in the last case takes two units, so
  // the word starts at 3.
  int Index;  // 0: no match
};

// In "{ reuses } uses" the "uses" inside "reuses" has a letter before it, so there is no boundary
// and the match is the later word at 12.
const WordCase kWordCases[] = {
    {u"\\bUses\\b", u"program P;\r\n\r\nuses\r\n  Vcl.Forms;", 15},
    {u"\\bUses\\b", u"USES Forms;", 1},
    {u"\\bUses\\b", u"Reuses; UsesX; _uses; uses1", 0},
    {u"\\bUses\\b", u"{ reuses } uses", 12},
    {u"\\bCodeSiteLogging\\b", u"uses\n  Forms, CodeSiteLogging;", 15},
    {u"\\bCodeSiteLogging\\b", u"uses codesitelogging;", 6},
    {u"\\bCodeSiteLogging\\b", u"uses CODESITELOGGING;", 6},
    {u"\\bCodeSiteLogging\\b", u"uses CodeSiteLoggingTools;", 0},
    {u"\\bCodeSiteLogging\\b", u"uses CodeSiteLogging_Ex, CodeSiteLogging2;", 0},
    {u"\\bCodeSiteLogging\\b", u"CodeSiteLogging.Send", 1},
    {u"\\bCodeSiteLogging\\b", u"CodeSiteLogging, Forms", 1},
    {u"\\bCodeSiteLogging\\b", u"CodeSiteLogging in", 1},
    {u"\\bCodeSiteLogging\\b", u"'CodeSiteLogging'", 2},
    {u"\\bCodeSiteLogging\\b", u"CodeSiteLogging in '..\\Lib\\CodeSiteLogging.pas'", 1},
    {u"\\bCodeSiteLogging\\b", u"XCodeSiteLogging in '..\\Lib\\CodeSiteLogging.pas'", 29},
    {u"\\bBegin\\b", u"beginning; Begin", 12},
    {u"\\bBegin\\b", u"end;begin\nBEGIN", 5},
    {u"\\bBegin\\b", u"", 0},
    // Only ASCII letters, digits and the underscore are word characters.
    {u"\\bCodeSiteLogging\\b", u"CodeSiteLogging\u00E9", 1},
    {u"\\bCodeSiteLogging\\b", u"\u00C4CodeSiteLogging", 2},
    {u"\\bCodeSiteLogging\\b", u"CodeSiteLogging\u0416", 1},
    {u"\\bBegin\\b", u"\U0001F600begin\U0001F600", 3},
};

TEST(RegEx, WordBoundariesAndCaseAsTheProjectCheckSearches) {
  for (const WordCase& c : kWordCases) {
    for (const bool compiled : {true, false}) {
      TRegExOptions options = kProjectCheckOptions;
      // Works on this round's copy, so the shared constant keeps roCompiled for the next case.
      if (!compiled) options.Exclude(roCompiled);
      const TMatch match = TRegEx(c.Pattern, options).Match(c.Input);
      SCOPED_TRACE(StringToUtf8(String(c.Pattern) + u" in \"" + c.Input + u"\"") +
                   (compiled ? " (compiled)" : " (interpreted)"));
      EXPECT_EQ(match.Success(), c.Index != 0);
      EXPECT_EQ(match.Index(), c.Index);
    }
  }
}

TEST(RegEx, MatchGivesTheTextAsWrittenInTheInput) {
  const TMatch match = TRegEx(u"\\bUses\\b", kProjectCheckOptions).Match(u"program P; USES Forms;");
  EXPECT_EQ(match.Index(), 12);
  EXPECT_EQ(match.Length(), 4);
  EXPECT_EQ(match.Value(), u"USES");

  const TMatch none = TRegEx(u"\\bUses\\b").Match(u"uses");  // letter case counts without the option
  EXPECT_FALSE(none.Success());
  EXPECT_EQ(none.Index(), 0);
  EXPECT_EQ(none.Length(), 0);
  EXPECT_EQ(none.Value(), u"");
}

TEST(RegEx, EachOptionChangesWhatMatches) {
  struct Case {
    const char16_t* Pattern;
    TRegExOptions Options;
    const char16_t* Input;
    int Index;
  };
  // "x*" matches the empty text at 1 of "abc"; with roNotEmpty that match is refused, and as there
  // is no x the result is 0. With roIgnorePatternSpace the commented pattern shrinks to "ab",
  // found at 2 of "xab".
  const Case cases[] = {
      {u"^b", {}, u"a\nb", 0},
      {u"^b", {roMultiLine}, u"a\nb", 3},
      {u"a.b", {}, u"a\nb", 0},
      {u"a.b", {roSingleLine}, u"a\nb", 1},
      {u"a b # a comment", {roIgnorePatternSpace}, u"xab", 2},
      {u"x*", {}, u"abc", 1},
      {u"x*", {roNotEmpty}, u"abc", 0},
      {u"(a)\\1", {}, u"aa", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Pattern));
    EXPECT_EQ(TRegEx(c.Pattern, c.Options).Match(c.Input).Index(), c.Index);
  }
  // Without automatic capture the group is no group to refer back to.
  EXPECT_THROW(TRegEx(u"(a)\\1", {roExplicitCapture}), ERegularExpressionError);
}

TEST(RegEx, ClassFormsCompileAndSearchInOneCall) {
  EXPECT_TRUE(TRegEx::IsMatch(u"Begin", u"\\bbegin\\b", {roIgnoreCase}));
  EXPECT_EQ(TRegEx::Match(u"x begin", u"\\bbegin\\b").Index(), 3);
}

TEST(RegEx, BadPatternRaisesWithPcreMessage) {
  // The last pattern is refused as well: a pattern may not turn on UTF mode by itself.
  for (const char16_t* pattern : {u"(Uses", u"[a-", u"\\", u"a{2,1}", u"(*UTF)x"}) {
    SCOPED_TRACE(StringToUtf8(pattern));
    try {
      TRegEx regex(pattern);
      ADD_FAILURE() << "compiled";
    } catch (const ERegularExpressionError& error) {
      EXPECT_NE(error.Message().find(u"at offset"), String::npos) << error.what();
      EXPECT_EQ(error.ClassName(), u"ERegularExpressionError");
    }
  }
}

TEST(RegEx, FailingSearchRaises) {
  // Nested repetition without a possible match exceeds PCRE2's match limit.
  const String input = String(40, u'a') + u"b";
  // The final b rules out a match, but the 40 letters can be split among the groups in 2^39 ways.
  // Giving up must raise and not look like a plain miss.
  for (const bool compiled : {true, false}) {
    const TRegEx regex(u"^(a+)+$", compiled ? TRegExOptions{roCompiled} : TRegExOptions{});
    EXPECT_THROW(regex.Match(input), ERegularExpressionError);
  }
}

TEST(RegEx, LargeInputFindsTheWordAtItsEnd) {
  String input(8 * 1024 * 1024, u'x');
  input += u" begin";
  const TMatch match = TRegEx(u"\\bBegin\\b", kProjectCheckOptions).Match(input);
  // The space is at 8388609, one past the x's, so the word starts at 8388610.
  EXPECT_EQ(match.Index(), 8 * 1024 * 1024 + 2);
}

TEST(RegEx, CopiesShareTheCompiledPattern) {
  TRegEx copy = TRegEx(u"\\bUses\\b", kProjectCheckOptions);
  {
    const TRegEx original(u"\\bBegin\\b", kProjectCheckOptions);
    // The assignment drops the pattern for "Uses", and the source is destroyed at the end of the
    // block. The copy must then still search for "Begin" without it.
    copy = original;
  }
  EXPECT_EQ(copy.Match(u"x begin").Index(), 3);
}

}  // namespace
