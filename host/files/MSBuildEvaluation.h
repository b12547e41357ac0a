// MSBuild's evaluation as far as project files need it: properties, their $(Name) references,
// and conditions. Names and values compare without regard to ASCII letter case, as in MSBuild.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/Reporting.h"
#include "platform/rtl/System.h"

namespace idehost {

// What makes a condition or a value unreadable; the project's reader adds its file and line.
DECLARE_EXCEPTION(EEvaluationError, EMalformedInput)

struct TProperty {
  std::string Name;
  std::string Value;
  int Line;  // where the value was last set; 0 for a global property
};

// Far beyond what a project holds, and small enough that a file meant to exhaust the host
// (values that double at each line, or many copies of a large one) is an error instead.
constexpr size_t MaxValueLength = 1 << 20;    // one value
constexpr size_t MaxValuesLength = 16 << 20;  // a project's values together

// What a project's values hold together, kept below MaxValuesLength.
class TValueBudget {
 public:
  // EEvaluationError when Length more would pass the limit.
  void Take(size_t Length);
  void Give(size_t Length) { used_ -= Length; }

 private:
  size_t used_ = 0;
};

class TPropertySet {
 public:
  // A global property is the build's choice: the project's own assignments cannot change it.
  void SetGlobal(const std::string& Name, std::string Value);
  // EEvaluationError when the values would hold more than MaxValuesLength together.
  void Set(const std::string& Name, std::string Value, int Line);
  const TProperty* Find(std::string_view Name) const;  // a property the project set, or null
  std::string Get(std::string_view Name) const;        // empty for an unknown name

  // In the order the project first set them.
  const std::vector<TProperty>& All() const { return properties_; }

 private:
  std::vector<TProperty> properties_;
  std::map<std::string, size_t> index_;
  std::map<std::string, std::string> globals_;
  TValueBudget budget_;
};

// $(Name) becomes the property's value, an unknown name nothing, as MSBuild expands it. In a
// value the forms this does not know ($([...]), @(...)) stay as written; in a condition they
// are a EEvaluationError, as is a result beyond any project's size.
std::string ExpandProperties(std::string_view Text, const TPropertySet& Properties, bool InCondition);

// Whether the file or folder a condition's Exists() names is there, the path as the project writes it.
using TPathExists = std::function<bool(const std::string& Path)>;

// A condition as MSBuild evaluates it: ==, !=, <, <=, >, >=, !, and, or, parentheses, Boolean
// literals, Exists() and HasTrailingSlash(). EEvaluationError when it is of another form, an
// order compares what is no number, or it is nested beyond any project's depth.
bool EvaluateCondition(std::string_view Condition, const TPropertySet& Properties, const TPathExists& Exists);

}  // namespace idehost
