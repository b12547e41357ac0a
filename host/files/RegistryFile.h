// The current user's registry hive kept in a text file in the registry-export format.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/RegistryHive.h"

namespace idehost {

DECLARE_EXCEPTION(ERegistryFileError, Exception)

enum class TRegistryFileStatus { rfsLoaded, rfsMissing, rfsDamaged };

struct TRegistryReadResult {
  TRegistryFileStatus Status = TRegistryFileStatus::rfsLoaded;
  String Error;  // "FILE:LINE: what is wrong"; empty unless the file is damaged
  // A damaged file holds settings the host could not read, so it must be left alone.
  bool MayOverwrite() const { return Status != TRegistryFileStatus::rfsDamaged; }
};

// Adds the keys and values of File to Hive. On a fault, everything before the faulty line
// stays in Hive and the result names the file and line; a missing file leaves Hive as it is.
TRegistryReadResult ReadRegistryFile(const std::filesystem::path& File, TRegistryHive& Hive);
// The same for text already in memory; FileName only serves the error message.
TRegistryReadResult ParseRegistryText(std::string_view Text, const String& FileName, TRegistryHive& Hive);

// Replaces File with the whole hive, every key included, or raises ERegistryFileError and
// leaves File as it was. Creates File's folder when missing.
void WriteRegistryFile(const TRegistryHive& Hive, const std::filesystem::path& File);
// The file's text: UTF-8 without a byte-order mark, LF line ends.
std::string RegistryText(const TRegistryHive& Hive);

// A REG_SZ value's data: the text's UTF-16 units, little-endian, with the terminating null.
std::vector<BYTE> StringValueData(const String& Text);

// idehost/registry.reg in the user's settings folder (UserConfigFolder).
std::filesystem::path DefaultRegistryFile();

}  // namespace idehost
