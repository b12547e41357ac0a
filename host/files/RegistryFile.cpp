#include "host/files/RegistryFile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "host/files/TextScan.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/System.h"
#include "platformhost/WholeFiles.h"

namespace idehost {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRegedit4Header = "REGEDIT4";
constexpr std::string_view kUtf16ByteOrderMark = "\xFF\xFE";
constexpr size_t kHexLineWidth = 76;  // regedit's wrapping, continued with ",\"

// ---------------------------------------------------------------------------
// Writing

bool HasLineBreak(const String& text) {
  return text.find_first_of(u"\r\n") != String::npos;
}

// REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ: the types REGEDIT4 keeps in the ANSI code page.
bool IsTextType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The UTF-16 LE units of Bytes; an odd last byte is left out.
String Utf16Units(std::string_view bytes) {
  // Testing i + 1 against the size, not i against size - 1, keeps empty data from wrapping the
  // unsigned count around.
  String text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += Utf16UnitAt(bytes, i, /*LittleEndian=*/true);
  return text;
}
String Utf16Units(const std::vector<BYTE>& data) {
  return Utf16Units({reinterpret_cast<const char*>(data.data()), data.size()});
}

// Low byte first and no terminating null: "A" gives 41 00. StringValueData adds the null where a
// value needs one.
std::vector<BYTE> Utf16Bytes(const String& text) {
  std::vector<BYTE> data;
  data.reserve(text.size() * 2);
  for (char16_t c : text) data.insert(data.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
  return data;
}

// UTF-16 text as UTF-8, where a surrogate that is no half of a pair, which the registry's
// strings may hold, takes the three bytes of its code point (so a UTF-16 file's text survives
// the reading in UTF-8 whole).
std::string Utf16ToUtf8(const String& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 2);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      bytes += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      bytes += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return bytes;
}

// The reverse: UTF-8 with the lone surrogates Utf16ToUtf8 writes taken back as themselves.
String FileText(std::string_view bytes) {
  String text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead == 0xED && i + 2 < bytes.size() && (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0xA0) {
      text += static_cast<char16_t>(0xD000 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F));
      i += 3;
      continue;
    }
    const size_t next = bytes.find('\xED', i + 1);
    text += Utf8ToString(bytes.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
    i = next == std::string_view::npos ? bytes.size() : next;
  }
  return text;
}

// Tested by a round trip: a character the code page lacks does not come back as itself, so the two
// texts differ.
bool AnsiHolds(const String& text) {
  return AnsiToString(StringToAnsi(text)) == text;
}

// Text data as REGEDIT4 keeps it, unit for unit in the ANSI code page; none when the code page
// lacks a character or the data is no whole UTF-16 text.
std::optional<std::vector<BYTE>> AnsiData(const std::vector<BYTE>& data) {
  // Utf16Units would drop an odd last byte without a word, and the data read back would be
  // shorter.
  if (data.size() % 2 != 0) return std::nullopt;
  const String text = Utf16Units(data);
  const std::string ansi = StringToAnsi(text);
  if (AnsiToString(ansi) != text) return std::nullopt;
  return std::vector<BYTE>(ansi.begin(), ansi.end());
}

std::string Quoted(const String& text) {
  std::string result = "\"";
  for (char c : Utf16ToUtf8(text)) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
  }
  return result + "\"";
}

// The text of REG_SZ data when the quoted form keeps every byte of it: UTF-16LE ending in
// one null, with no other null, no line break and no unpaired surrogate.
std::optional<String> PlainText(const std::vector<BYTE>& data) {
  // Data without even a terminating null is refused too: the quoted form reads back with one, so
  // it would gain two bytes.
  if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
  String text = Utf16Units(data);
  if (text.back() != u'\0') return std::nullopt;
  text.pop_back();
  // The length 3 is needed because the set begins with a null; without it the literal would count
  // as an empty string and nothing would be found.
  if (text.find_first_of(String(u"\0\r\n", 3)) != String::npos) return std::nullopt;
  if (FirstUnpairedSurrogate(text) != String::npos) return std::nullopt;
  return text;
}

std::string HexData(std::string line, const std::vector<BYTE>& data) {
  // The registry editor counts a line's width in characters, the value's name too.
  size_t width = FileText(line).size();
  for (size_t i = 0; i < data.size(); ++i) {
    if (i > 0) {
      line += ',';
      if (++width > kHexLineWidth) {
        line += "\\\n  ";
        width = 2;
      }
    }
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    line += byte;
    width += 2;
  }
  return line;
}

// What a writer does with a name or value its form cannot hold exactly: raise
// ERegistryFileError, or note the first and write on.
enum class TMisfits { mRaise, mNote };

// The hive as UTF-8 text with LF line ends; the form decides the header and how text is kept.
class TRegistryWriter {
 public:
  explicit TRegistryWriter(TRegistryFileForm form, TMisfits misfits = TMisfits::mRaise)
      : ansi_(form == TRegistryFileForm::rffRegedit4), utf8_(form == TRegistryFileForm::rffUtf8), misfits_(misfits) {}

  // Why the form cannot hold the first name or value that did not fit; none when all did.
  const std::optional<String>& FirstMisfit() const { return firstMisfit_; }

  std::string Text(const TRegistryHive& hive) {
    std::string text = std::string(ansi_ ? kRegedit4Header : kHeader) + "\n\n";
    AppendKey(hive.Root(), hive.Root().Name(), text);
    return text;
  }

  // One key's line, and one value's lines (joined by LF), as Text writes them.
  std::string KeyLine(const String& path) const {
    if (HasLineBreak(path)) throw ERegistryFileError(u"The key name " + path + u" cannot be stored: it holds a line break");
    Hold(path, u"the key " + path);
    return "[" + Utf16ToUtf8(path) + "]";
  }
  std::string ValueText(const TRegistryValue& value, const String& keyPath) const { return ValueLine(value, keyPath); }

 private:
  // Why: the reason with % for What.
  void Misfit(const String& what, const String& why) const {
    const String message = why.substr(0, why.find(u'%')) + what + why.substr(why.find(u'%') + 1);
    if (misfits_ == TMisfits::mRaise) throw ERegistryFileError(message);
    if (!firstMisfit_) firstMisfit_ = message;
  }

  void Hold(const String& text, const String& what) const {
    if (ansi_ && !AnsiHolds(text)) Misfit(what, u"REGEDIT4 cannot hold % in the ANSI code page");
    // A name's lone surrogate has no UTF-8 form; UTF-16 keeps it.
    if (utf8_ && FirstUnpairedSurrogate(text) != String::npos)
      Misfit(what, u"UTF-8 cannot hold % (its name has a lone surrogate)");
  }

  std::string ValueLine(const TRegistryValue& value, const String& keyPath) const {
    if (HasLineBreak(value.Name))
      throw ERegistryFileError(u"The value name " + value.Name + u" cannot be stored: it holds a line break");
    const String what = u"the value \"" + value.Name + u"\" of " + keyPath;
    Hold(value.Name, what);
    std::string line = (value.Name.empty() ? "@" : Quoted(value.Name)) + "=";
    if (value.Type == REG_SZ)
      if (const auto text = PlainText(value.Data); text && (!ansi_ || AnsiHolds(*text))) return line + Quoted(*text);
    if (value.Type == REG_DWORD && value.Data.size() == 4) {
      const DWORD number = value.Data[0] | (value.Data[1] << 8) | (value.Data[2] << 16) |
                           (static_cast<DWORD>(value.Data[3]) << 24);
      char digits[16];
      std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(number));
      return line + digits;
    }
    if (value.Type == REG_BINARY) return HexData(line + "hex:", value.Data);
    char type[24];
    std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.Type));
    if (!ansi_ || !IsTextType(value.Type)) return HexData(line + type, value.Data);
    const auto data = AnsiData(value.Data);
    if (!data) Misfit(what, u"REGEDIT4 cannot hold % in the ANSI code page");
    return HexData(line + type, data.value_or(value.Data));
  }

  void AppendKey(const TRegistryKey& key, const String& path, std::string& out) const {
    Hold(path, u"the key " + path);
    out += "[" + Utf16ToUtf8(path) + "]\n";
    for (const TRegistryValue& value : key.Values()) out += ValueLine(value, path) + "\n";
    out += "\n";
    for (const auto& subKey : key.SubKeys()) {
      if (HasLineBreak(subKey->Name()))
        throw ERegistryFileError(u"The key name " + subKey->Name() +
                                 u" cannot be stored: it holds a line break");
      AppendKey(*subKey, path + u"\\" + subKey->Name(), out);
    }
  }

  bool ansi_;
  bool utf8_;
  TMisfits misfits_;
  mutable std::optional<String> firstMisfit_;
};

// The registry editor's forms end lines with CR LF; UTF-8 text becomes the form's bytes.
std::string Encoded(std::string_view text, TRegistryFileForm form) {
  if (form == TRegistryFileForm::rffUtf8) return std::string(text);
  String wide;
  wide.reserve(text.size() + text.size() / 16);
  for (char16_t c : FileText(text)) {
    if (c == u'\n') wide += u'\r';
    wide += c;
  }
  if (form == TRegistryFileForm::rffRegedit4) return StringToAnsi(wide);
  std::string bytes(kUtf16ByteOrderMark);
  for (char16_t c : wide) bytes.append({static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
  return bytes;
}

// Reason: the step that failed, and why.
[[noreturn]] void RaiseWriteError(const fs::path& file, const String& reason) {
  throw ERegistryFileError(u"Cannot write " + Utf8ToString(file.string()) + u": " + reason);
}

// ---------------------------------------------------------------------------
// Reading

[[noreturn]] void Fault(const String& file, int line, const std::string& what) {
  throw EMalformedInput(file, line, Utf8ToString(what));
}

// Leaves text as it was when the prefix does not match, so callers can try one notation after
// another.
bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Gives views into text, which must outlive them. One CR before the LF is dropped, so both kinds
// of line end read alike: "a\r\nb\n" gives "a" and "b", with no empty line after the last end. A
// CR elsewhere stays in the line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// Empty parts are kept and there is at least one part, even for empty text; callers rely on that
// when they take the first or last. "01,02," gives "01", "02" and "".
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1))
    parts.push_back(text.substr(0, end));
  parts.push_back(text);
  return parts;
}

// Callers pass at most 8 for maxDigits; more digits would overflow the 32-bit value. No digits at
// all counts as a failure, not as zero.
std::optional<uint32_t> ParseHex(std::string_view digits, size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// A quoted text at the start of rest, with \\ and \" unescaped; rest moves past it.
std::string ReadQuoted(std::string_view& rest, const String& file, int line) {
  std::string result;
  for (size_t i = 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      rest.remove_prefix(i + 1);
      return result;
    }
    if (c == '\\') {
      if (i + 1 == rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
        Fault(file, line, "unknown escape in a quoted text (only \\\\ and \\\" are known)");
      ++i;
    }
    result += rest[i];
  }
  Fault(file, line, "a quoted text lacks its closing quote");
}

// One line's share of hex data; a continued line ends with a comma before the backslash.
void AppendHexBytes(std::string_view segment, bool continued, const String& file, int line, std::vector<BYTE>& data) {
  segment = Trim(segment, SpaceAndTab);
  if (segment.empty()) return;  // "hex:" with no bytes
  std::vector<std::string_view> tokens = Split(segment, ',');
  if (continued) {
    if (!Trim(tokens.back(), SpaceAndTab).empty())
      Fault(file, line, "a continued line of hex bytes must end with \",\\\"");
    tokens.pop_back();
  }
  for (std::string_view token : tokens) {
    const auto byte = ParseHex(Trim(token, SpaceAndTab), 2);
    if (!byte) Fault(file, line, "\"" + std::string(Trim(token, SpaceAndTab)) + "\" is not a hex byte");
    data.push_back(static_cast<BYTE>(*byte));
  }
}

// A lone CR inside a line would become part of a name, which no file can hold again.
std::string UnstorableName(const char* what) {
  return std::string("a ") + what + " name with a carriage return in it";
}

class TRegistryParser {
 public:
  TRegistryParser(std::string_view text, const String& file, TRegistryFileForm form, TRegistryHive& hive)
      : lines_(SplitLines(text)), file_(file), form_(form), hive_(hive) {}

  void Run() {
    if (form_ == TRegistryFileForm::rffRegedit4) {
      if (lines_.empty() || lines_[0] != kRegedit4Header)
        Fault(1, "expected \"" + std::string(kRegedit4Header) + "\"");
    } else if (lines_.empty() || lines_[0] != kHeader) {
      Fault(1, "expected \"" + std::string(kHeader) + "\"" +
                   (form_ == TRegistryFileForm::rffUtf8 ? " or \"" + std::string(kRegedit4Header) + "\"" : ""));
    }
    TRegistryKey* key = nullptr;
    for (index_ = 1; index_ < lines_.size(); ++index_) {
      const std::string_view line = Trim(CurrentLine(), SpaceAndTab);
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        key = OpenKey(line);
        deletedKey_ = !key;
      } else if (line[0] == '"' || line[0] == '@') {
        ReadValue(line, key);
      } else {
        Fault(LineNumber(), "neither a key in brackets nor a value");
      }
    }
  }

 private:
  int LineNumber() const { return static_cast<int>(index_) + 1; }
  [[noreturn]] void Fault(int line, const std::string& what) const { idehost::Fault(file_, line, what); }

  std::string_view CurrentLine() const {
    // A UTF-16 file's text came whole from its units, lone surrogates and all.
    if (form_ != TRegistryFileForm::rffUtf16 && FirstInvalidUtf8(lines_[index_]) != std::string_view::npos)
      Fault(LineNumber(), "not valid UTF-8");
    return lines_[index_];
  }

  // The key a key line opens; none for a deletion ("[-KEY]"), whose values are passed over.
  TRegistryKey* OpenKey(std::string_view line) {
    if (!line.ends_with(']')) Fault(LineNumber(), "a key line must end with \"]\"");
    std::string_view path = line.substr(1, line.size() - 2);
    const bool deletion = ConsumePrefix(path, "-");
    const std::vector<std::string_view> names = Split(path, '\\');
    if (!SameRegistryName(FileText(names[0]), hive_.Root().Name()))
      Fault(LineNumber(), "the key does not lie under " + StringToUtf8(hive_.Root().Name()));
    if (names.size() - 1 > MaxKeyDepth)
      Fault(LineNumber(), "a key " + std::to_string(names.size() - 1) + " levels deep (the registry allows " +
                              std::to_string(MaxKeyDepth) + ")");
    String subPath;
    for (size_t i = 1; i < names.size(); ++i) {
      if (names[i].empty()) Fault(LineNumber(), "a key path with an empty name");
      if (names[i].find('\r') != std::string_view::npos) Fault(LineNumber(), UnstorableName("key"));
      const String name = FileText(names[i]);
      if (name.size() > MaxKeyNameLength)
        Fault(LineNumber(), "a key name of " + std::to_string(name.size()) +
                                " characters (the registry allows " + std::to_string(MaxKeyNameLength) + ")");
      subPath += (i > 1 ? u"\\" : u"") + name;
    }
    if (!deletion) return &hive_.CreateKey(subPath);
    if (subPath.empty()) Fault(LineNumber(), "the root key cannot be deleted");
    hive_.DeleteKey(subPath);
    return nullptr;
  }

  // A value line, or "NAME=-", which deletes the value. Those after a key's deletion are read
  // and passed over.
  void ReadValue(std::string_view rest, TRegistryKey* key) {
    if (!key && !deletedKey_) Fault(LineNumber(), "a value before the first key");
    TRegistryValue value;
    if (rest[0] == '@')
      rest.remove_prefix(1);
    else
      value.Name = FileText(ReadQuoted(rest, file_, LineNumber()));
    if (HasLineBreak(value.Name)) Fault(LineNumber(), UnstorableName("value"));
    if (value.Name.size() > MaxValueNameLength)
      Fault(LineNumber(), "a value name of " + std::to_string(value.Name.size()) +
                              " characters (the registry allows " + std::to_string(MaxValueNameLength) + ")");
    rest = TrimLeft(rest, SpaceAndTab);
    if (!ConsumePrefix(rest, "=")) Fault(LineNumber(), "expected \"=\" after the value's name");
    rest = TrimLeft(rest, SpaceAndTab);
    if (rest.starts_with('"')) {
      value.Type = REG_SZ;
      value.Data = StringValueData(FileText(ReadQuoted(rest, file_, LineNumber())));
      if (!Trim(rest, SpaceAndTab).empty()) Fault(LineNumber(), "text after the closing quote");
    } else if (ConsumePrefix(rest, "dword:")) {
      const auto number = ParseHex(Trim(rest, SpaceAndTab), 8);
      if (!number) Fault(LineNumber(), "a dword needs one to eight hex digits");
      value.Type = REG_DWORD;
      for (int shift = 0; shift < 32; shift += 8) value.Data.push_back(static_cast<BYTE>(*number >> shift));
    } else if (ConsumePrefix(rest, "hex")) {
      value.Type = ReadHexType(rest);
      value.Data = ReadHexBytes(rest);
      if (form_ == TRegistryFileForm::rffRegedit4 && IsTextType(value.Type))
        value.Data = Utf16Bytes(AnsiToString({reinterpret_cast<const char*>(value.Data.data()), value.Data.size()}));
    } else if (Trim(rest, SpaceAndTab) == "-") {
      if (key) key->DeleteValue(value.Name);
      return;
    } else {
      Fault(LineNumber(), "unknown kind of value");
    }
    if (key) key->SetValue(std::move(value));
  }

  // "hex:" is binary data, "hex(N):" data of type N.
  DWORD ReadHexType(std::string_view& rest) {
    DWORD type = REG_BINARY;
    if (ConsumePrefix(rest, "(")) {
      // Without a ")" the digits run to the end of the line and may still parse, so close is
      // tested as well before it is used to move rest.
      const size_t close = rest.find(')');
      // The type number is hexadecimal: hex(a) is type 10.
      const auto number = ParseHex(rest.substr(0, close), 8);
      if (close == std::string_view::npos || !number) Fault(LineNumber(), "expected a hex type as in hex(7)");
      type = *number;
      rest.remove_prefix(close + 1);
    }
    if (!ConsumePrefix(rest, ":")) Fault(LineNumber(), "expected \":\" after hex");
    return type;
  }

  std::vector<BYTE> ReadHexBytes(std::string_view segment) {
    std::vector<BYTE> data;
    while (true) {
      segment = Trim(segment, SpaceAndTab);
      const bool continued = segment.ends_with('\\');
      if (continued) segment.remove_suffix(1);
      AppendHexBytes(segment, continued, file_, LineNumber(), data);
      if (!continued) return data;
      if (++index_ == lines_.size())
        Fault(LineNumber() - 1, "the value goes on past the end of the file (truncated?)");
      segment = CurrentLine();
    }
  }

  std::vector<std::string_view> lines_;
  const String& file_;
  TRegistryFileForm form_;
  TRegistryHive& hive_;
  size_t index_ = 0;
  bool deletedKey_ = false;  // the last key line deleted its key
};

// A UTF-16 LE file's text as UTF-8 (lone surrogates kept, as the registry's strings may hold
// them); a file cut inside a unit is damaged at its last line.
std::string Utf16FileToUtf8(std::string_view bytes, const String& file) {
  const String text = Utf16Units(bytes);
  if (bytes.size() % 2 != 0)
    Fault(file, 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n')),
          "the file ends inside a character (truncated?)");
  return Utf16ToUtf8(text);
}

// The file's text as UTF-8, and the form its bytes are in.
TRegistryFileForm Decode(std::string_view bytes, const String& file, std::string& text) {
  if (ConsumePrefix(bytes, kUtf16ByteOrderMark)) {
    text = Utf16FileToUtf8(bytes, file);
    return TRegistryFileForm::rffUtf16;
  }
  if (bytes.starts_with(kRegedit4Header)) {
    text = StringToUtf8(AnsiToString(bytes));
    return TRegistryFileForm::rffRegedit4;
  }
  // REGEDIT4's texts, hex(2) and hex(7) among them, are code-page bytes: a file marked UTF-8
  // cannot say which its bytes are, so it is refused rather than guessed at.
  if (ConsumePrefix(bytes, Utf8ByteOrderMark) && bytes.starts_with(kRegedit4Header))
    Fault(file, 1, "a REGEDIT4 file is in the ANSI code page, but this one starts with a UTF-8 byte order mark "
             "(save it with \"" + std::string(kHeader) + "\" as its first line, or without the mark)");
  text = bytes;
  return TRegistryFileForm::rffUtf8;
}

TRegistryFileForm ParseInto(std::string_view bytes, const String& file, TRegistryHive& hive) {
  std::string decoded;
  const TRegistryFileForm form = Decode(bytes, file, decoded);
  const std::string_view text = decoded;
  if (text.empty()) Fault(file, 1, "the file is empty (truncated?)");
  // A last line without its line break is read as the registry editor reads it.
  TRegistryParser(text, file, form, hive).Run();
  return form;
}

// ---------------------------------------------------------------------------
// Editing a file in place

// The name as the registry compares it.
String Folded(String name) {
  for (char16_t& c : name) c = RegistryUpperCase(c);
  return name;
}

// A file's lines as they are, each with its line end; where each key's block and each value's
// lines lie. Built only for the plain layout the registry editor exports: each key in one
// block, no deletions.
class TFileLayout {
 public:
  struct TBlock {
    size_t Last;  // the last line of the key or of one of its values
    std::map<String, std::pair<size_t, size_t>> Values;  // folded name: first and last line
  };

  // False when the layout is not the plain one.
  bool Read(std::string_view text) {
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find('\n', start);
      const size_t next = end == std::string_view::npos ? text.size() : end + 1;
      lines_.emplace_back(text.substr(start, next - start));
      start = next;
    }
    TBlock* block = nullptr;
    for (size_t i = 1; i < lines_.size(); ++i) {
      std::string_view line = Trim(Content(i), SpaceAndTab);
      if (line.empty() || line[0] == ';') continue;
      if (line.starts_with("[-")) return false;
      if (line[0] == '[') {
        const String path = Folded(FileText(line.substr(1, line.size() - 2)));
        if (blocks_.contains(path)) return false;
        block = &blocks_[path];
        block->Last = i;
        continue;
      }
      if (!block) return false;
      const size_t first = i;
      String name;
      std::string_view rest = line.substr(1);
      if (line[0] == '"') {
        rest = line;
        name = FileText(ReadQuoted(rest, {}, 0));
      }
      rest = TrimLeft(rest, SpaceAndTab);
      if (ConsumePrefix(rest, "=") && Trim(rest, SpaceAndTab) == "-") return false;
      while (Trim(Content(i), SpaceAndTab).ends_with('\\') && i + 1 < lines_.size()) ++i;
      if (!block->Values.emplace(Folded(name), std::pair{first, i}).second) return false;
      block->Last = i;
    }
    return true;
  }

  // The file's text with each change made: a value's lines replaced or added at the end of its
  // key's block, a key that is new added at the file's end with its values.
  std::string Edited(const std::vector<TRegistryChange>& changes, const TRegistryWriter& writer,
                     const String& root) const {
    const std::string lineEnd = lines_[0].ends_with("\r\n") ? "\r\n" : "\n";
    std::map<size_t, std::string> replaced;     // first line of a value: its new lines
    std::map<size_t, size_t> replacedUpTo;      // its last line
    std::map<size_t, std::string> added;        // after a line: new value lines
    std::string appended;
    std::map<String, bool> appendedKeys;  // folded path of a new key's block
    for (size_t c = 0; c < changes.size(); ++c) {
      const TRegistryChange& change = changes[c];
      const String path = change.Path.empty() ? root : root + u"\\" + change.Path;
      const String folded = Folded(path);
      if (!change.Value) {
        // A new key: its own line only when nothing below it comes after to imply it.
        const bool implied = c + 1 < changes.size() && changes[c + 1].Path.size() > change.Path.size() &&
                             Folded(changes[c + 1].Path).starts_with(Folded(change.Path) + u"\\");
        const bool withValue = c + 1 < changes.size() && changes[c + 1].Value && changes[c + 1].Path == change.Path;
        if (implied || withValue || blocks_.contains(folded)) continue;
        appended += lineEnd + writer.KeyLine(path) + lineEnd;
        appendedKeys[folded] = true;
        continue;
      }
      const std::string lines = Terminated(writer.ValueText(*change.Value, path), lineEnd);
      const auto block = blocks_.find(folded);
      if (block == blocks_.end()) {
        if (!appendedKeys.contains(folded)) appended += lineEnd + writer.KeyLine(path) + lineEnd;
        appendedKeys[folded] = true;
        appended += lines;
        continue;
      }
      const auto value = block->second.Values.find(Folded(change.Value->Name));
      if (value != block->second.Values.end()) {
        replaced[value->second.first] = lines;
        replacedUpTo[value->second.first] = value->second.second;
      } else {
        added[block->second.Last] += lines;
      }
    }
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (const auto value = replaced.find(i); value != replaced.end()) {
        text += value->second;
        i = replacedUpTo.at(i);
      } else {
        text += lines_[i];
      }
      if (const auto more = added.find(i); more != added.end()) {
        EndLine(text, lineEnd);
        text += more->second;
      }
    }
    if (!appended.empty()) EndLine(text, lineEnd);
    return text + appended;
  }

 private:
  std::string_view Content(size_t i) const {
    std::string_view line = lines_[i];
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

  // Ends the text's last line when the file's end cut it (after its CR, perhaps).
  static void EndLine(std::string& text, const std::string& lineEnd) {
    if (text.ends_with('\n')) return;
    text += text.ends_with('\r') ? "\n" : lineEnd;
  }

  static std::string Terminated(const std::string& lines, const std::string& lineEnd) {
    std::string text;
    for (const std::string_view line : Split(lines, '\n')) text += std::string(line) + lineEnd;
    return text;
  }

  std::vector<std::string> lines_;
  std::map<String, TBlock> blocks_;
};

}  // namespace

std::optional<std::string> EditedRegistryText(std::string_view Original, const std::vector<TRegistryChange>& Changes,
                                              TRegistryFileForm Form) {
  try {
    const bool utf8Mark = Form == TRegistryFileForm::rffUtf8 && Original.starts_with(Utf8ByteOrderMark);
    std::string text;
    if (Decode(Original, {}, text) != Form) return std::nullopt;
    TFileLayout layout;
    if (!layout.Read(text)) return std::nullopt;
    const TRegistryWriter writer(Form, TMisfits::mNote);
    const std::string edited = layout.Edited(Changes, writer, u"HKEY_CURRENT_USER");
    if (writer.FirstMisfit()) return std::nullopt;
    switch (Form) {
      case TRegistryFileForm::rffUtf8:
        return (utf8Mark ? std::string(Utf8ByteOrderMark) : std::string()) + edited;
      case TRegistryFileForm::rffRegedit4:
        return StringToAnsi(FileText(edited));
      case TRegistryFileForm::rffUtf16:
        break;
    }
    std::string bytes(kUtf16ByteOrderMark);
    for (char16_t c : FileText(edited)) bytes.append({static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
    return bytes;
  } catch (const EMalformedInput&) {
    return std::nullopt;  // a layout the reader would refuse: the whole hive is written
  }
}

void ParseRegistryText(std::string_view Text, const String& FileName, TRegistryHive& Hive, TRegistryFileForm* Form) {
  const TRegistryFileForm form = ParseInto(Text, FileName, Hive);
  if (Form) *Form = form;
}

std::optional<std::string> ReadRegistryBytes(const fs::path& File) {
  std::string bytes;
  try {
    if (!ReadWholeFile(File, bytes)) return std::nullopt;
  } catch (const EFileSystemError& refusal) {
    throw EFileSystemError(Utf8ToString(File.string()) + u": cannot be read: " + refusal.Message());
  }
  return bytes;
}

bool ReadRegistryFile(const fs::path& File, TRegistryHive& Hive, TRegistryFileForm* Form) {
  if (Form) *Form = TRegistryFileForm::rffUtf8;
  const std::optional<std::string> bytes = ReadRegistryBytes(File);
  if (bytes) ParseRegistryText(*bytes, Utf8ToString(File.string()), Hive, Form);
  return bytes.has_value();
}

std::string RegistryText(const TRegistryHive& Hive, TRegistryFileForm Form) {
  return Encoded(TRegistryWriter(Form).Text(Hive), Form);
}

std::optional<String> FormCannotHold(const TRegistryHive& Hive, TRegistryFileForm Form) {
  TRegistryWriter writer(Form, TMisfits::mNote);
  writer.Text(Hive);
  return writer.FirstMisfit();
}

void WriteRegistryFile(const TRegistryHive& Hive, const fs::path& File, TRegistryFileForm Form) {
  const std::string text = RegistryText(Hive, Form);
  const fs::path folder = File.has_parent_path() ? File.parent_path() : fs::path(".");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) RaiseWriteError(File, Utf8ToString("cannot create its folder: " + error.message()));
  try {
    ReplaceWholeFile(File, text);
  } catch (const EFileSystemError& refused) {
    RaiseWriteError(File, refused.Message());
  }
}

TRegistryFileForm SaveRegistryFile(const TRegistryHive& Hive, const fs::path& File, TRegistryFileForm Form,
                                   const TNotify& Notify) {
  const std::optional<String> why = FormCannotHold(Hive, Form);
  const TRegistryFileForm written = why ? TRegistryFileForm::rffUtf16 : Form;
  WriteRegistryFile(Hive, File, written);
  if (why)
    Notify(Utf8ToString(File.string()) + u": " + *why + u": written as \"" + Utf8ToString(kHeader) + u"\" in UTF-16");
  return written;
}

std::vector<BYTE> StringValueData(const String& Text) {
  std::vector<BYTE> data = Utf16Bytes(Text);
  // The null is one UTF-16 unit, two bytes, so empty text gives 00 00. PlainText takes it off
  // again when the value is written.
  data.insert(data.end(), {0, 0});
  return data;
}

fs::path DefaultRegistryFile() {
  return UserConfigFolder() / "idehost" / "registry.reg";
}

}  // namespace idehost
