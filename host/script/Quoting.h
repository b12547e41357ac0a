// The script's escapes and quotes: how a script line writes a text that holds blanks, quotes,
// line breaks or other control characters, and how the transcript prints such a text so that
// each record stays one line and reads back as the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace idehost {

// Text (UTF-8) with each backslash, double quote and control character escaped: \\ \" \n \r
// \t, and \xHH for another control character (U+0000 to U+001F, U+007F to U+009F).
std::string EscapeText(std::string_view Text);
// Text (UTF-8) with only its control characters escaped, for messages that name files:
// Windows paths keep their backslashes, and quotes stay as the message puts them.
std::string EscapeControls(std::string_view Text);
// The reverse of EscapeText, reading \xHH as the character U+00HH; nullopt for any other
// backslash sequence.
std::optional<std::string> UnescapeText(std::string_view Text);

// Text as one script argument: in double quotes, escaped as EscapeText does.
std::string QuoteArgument(std::string_view Text);
// Text as one script word: as it is when it holds no blank, escape or '#' at its start (so
// that every command reads it back the same), else quoted.
std::string ScriptWord(std::string_view Text);
// The text of one whole quoted argument; nullopt unless Quoted is exactly that.
std::optional<std::string> UnquoteArgument(std::string_view Quoted);

// One past the quote that closes the quoted text opening at Text[Open], or npos when none does.
size_t ClosingQuoteEnd(std::string_view Text, size_t Open);

}  // namespace idehost
