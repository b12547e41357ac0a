// The text form of a form resource, parsed into a tree of objects and their properties:
//
//   object frameX: TframeX          (or "inherited", for a component of an ancestor's form)
//     Width = 490                   integers, also negative and $hex
//     Caption = 'It''s'#13#10'x'    strings: quotes doubled, #nnn character codes, + joins
//     Align = alTop                 identifiers (True, False, enumeration values, methods)
//     Font.Style = [fsBold]         sets; dotted names for properties of object properties
//     Columns = <                   collections of items
//       item
//         Caption = 'Options'
//       end>
//     object lblX: TLabel ... end   nested objects
//   end
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

DECLARE_EXCEPTION(EFilerError, Exception)
DECLARE_EXCEPTION(EReadError, EFilerError)
DECLARE_EXCEPTION(EClassNotFound, EFilerError)

enum class TValueType : uint8_t { vaInteger, vaString, vaIdent, vaSet, vaCollection };
using enum TValueType;

struct TFormProperty;

struct TFormItem {
  int Line;
  std::vector<TFormProperty> Properties;
};

struct TFormValue {
  TValueType Type = vaInteger;
  int64_t Integer = 0;
  String Text;                   // vaString, vaIdent
  std::vector<String> Set;       // vaSet
  std::vector<TFormItem> Items;  // vaCollection
};

struct TFormProperty {
  int Line;
  String Name;  // dotted for a property of an object property
  TFormValue Value;
};

struct TFormObject {
  int Line;
  bool Inherited;  // "inherited": the component exists already, from the ancestor's form
  String Name;     // empty when the text names the class alone
  String ClassName;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
};

// "SOURCE(LINE): ", the start of every fault found in a form's text.
String SourceLinePrefix(const String& SourceName, int Line);

// Parses one root object from Text (UTF-8, a byte order mark allowed). Every fault is an
// EReadError "SOURCE(LINE): ..." with SourceName, whatever the bytes; nesting deeper than
// MaxFormDepth is a fault too.
TFormObject ParseFormText(std::string_view Text, const String& SourceName);

inline constexpr int MaxFormDepth = 64;
