// Pascal sources read as far as a project needs them: the units a program's uses clause or a
// package's contains clause names with an in path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace idehost {

struct TClauseUnit {
  std::string Path;  // as the source writes it, e.g. "Forms\Main.pas"
  std::string Form;  // the form the comment after it names; empty for none
};

// The "Name in 'path' {Form}" entries, separated by commas, of the clause Keyword ("uses",
// "contains") starts. A clause the scanner cannot follow ends the list: the IDE opens such a
// source all the same.
std::vector<TClauseUnit> ClauseUnits(std::string_view Source, std::string_view Keyword);

}  // namespace idehost
