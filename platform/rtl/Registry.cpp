#include "platform/rtl/Registry.h"

#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/PlatformHost.h"

DEFINE_CLASS(TRegIniFile, TObject)

namespace {

struct TStoredValue {
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;
};

[[noreturn]] void RaiseGetDataFailed(const String& ident) {
  throw ERegistryException(u"Failed to get data for '" + ident + u"'");
}

// The stored value, or none when the section or the value does not exist.
std::optional<TStoredValue> ReadValue(HKEY key, const String& section, const String& ident) {
  TKeyHandle sectionKey;
  LSTATUS status = RegOpenKeyExW(key, WideText(section.c_str()), 0, KEY_READ, sectionKey.Out());
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) RaiseGetDataFailed(ident);
  TStoredValue value;
  DWORD size = 0;
  // With no buffer this call yields only the size. If the value outgrows that size before the
  // second call, that call fails and raises.
  status = RegQueryValueExW(sectionKey.Get(), WideText(ident.c_str()), nullptr, &value.Type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) RaiseGetDataFailed(ident);
  value.Data.resize(size);
  status = RegQueryValueExW(sectionKey.Get(), WideText(ident.c_str()), nullptr, &value.Type,
                            value.Data.data(), &size);
  if (status != ERROR_SUCCESS) RaiseGetDataFailed(ident);
  // The second call sets size to the bytes it delivered, so a value that shrank in between leaves
  // no stale tail.
  value.Data.resize(size);
  return value;
}

// The text of a string value, up to its terminating null.
std::optional<String> StringOf(const TStoredValue& value) {
  if (value.Type != REG_SZ && value.Type != REG_EXPAND_SZ) return std::nullopt;
  // The division drops an odd last byte: 5 bytes give 2 units.
  String text(value.Data.size() / sizeof(char16_t), u'\0');
  if (!text.empty()) std::memcpy(text.data(), value.Data.data(), text.size() * sizeof(char16_t));
  // c_str() ends in a null even when the stored data has none, so the length scan stops within the
  // text.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

std::optional<int32_t> ParseDecimal(const String& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) ++i;
  if (i == text.size()) return std::nullopt;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (text[i] - u'0');
    // Checking at each digit keeps the 64-bit product from overflowing. 2147483648 passes here
    // because -2147483648 is valid; without the minus sign the check after the loop rejects it.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  const int64_t number = negative ? -magnitude : magnitude;
  if (number > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(number);
}

std::optional<int32_t> IntegerOf(const TStoredValue& value) {
  if (value.Type == REG_DWORD && value.Data.size() == sizeof(DWORD)) {
    // The bits are taken as signed: 0xFFFFFFFF reads as -1.
    return static_cast<int32_t>(DwordAt(value.Data.data()));
  }
  if (std::optional<String> text = StringOf(value)) return ParseDecimal(*text);
  return std::nullopt;
}

}  // namespace

TRegIniFile::TRegIniFile(const String& FileName) : fileName_(FileName) {
  // Told before the open, so the host can bring the hive up to date first.
  if (!Win32StandIn) TellRegistryKeyOpening();
  if (RegCreateKeyExW(HKEY_CURRENT_USER, WideText(fileName_.c_str()), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, key_.Out(), nullptr) != ERROR_SUCCESS)
    throw ERegistryException(u"Failed to create key " + fileName_);
}

TRegIniFile::~TRegIniFile() {
  // Closed explicitly because the member's own destructor would run only after the host had been
  // told.
  key_.Close();
  if (!Win32StandIn) TellRegistryKeyFlushed();
}

String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  const std::optional<TStoredValue> value = ReadValue(key_.Get(), Section, Ident);
  const std::optional<String> text = value ? StringOf(*value) : std::nullopt;
  return text.value_or(Default);
}

int32_t TRegIniFile::ReadInteger(const String& Section, const String& Ident, int32_t Default) {
  const std::optional<TStoredValue> value = ReadValue(key_.Get(), Section, Ident);
  const std::optional<int32_t> number = value ? IntegerOf(*value) : std::nullopt;
  return number.value_or(Default);
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  TKeyHandle sectionKey;
  if (RegCreateKeyExW(key_.Get(), WideText(Section.c_str()), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, sectionKey.Out(), nullptr) != ERROR_SUCCESS)
    throw ERegistryException(u"Failed to create key " + Section);
  // The size is in bytes, not units: "12" takes (2 + 1) * 2 = 6.
  const auto size = static_cast<DWORD>((Value.size() + 1) * sizeof(char16_t));  // with the terminating null
  if (RegSetValueExW(sectionKey.Get(), WideText(Ident.c_str()), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(Value.c_str()), size) != ERROR_SUCCESS)
    throw ERegistryException(u"Failed to set data for '" + Ident + u"'");
}

void TRegIniFile::WriteInteger(const String& Section, const String& Ident, int32_t Value) {
  WriteString(Section, Ident, IntToStr(Value));
}
