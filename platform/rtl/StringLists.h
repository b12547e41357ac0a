// Text cut into lines as the string list does when its whole text is assigned: CR LF, a
// lone CR and a lone LF each end a line; a break at the very end adds no empty line.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

std::vector<String> SplitLines(std::u16string_view Text);
// Line LineNumber (from 1) as SplitLines would give it, found without cutting the others;
// none when the text has fewer lines. The view points into Text.
std::optional<std::u16string_view> FindLine(std::u16string_view Text, int32_t LineNumber);
