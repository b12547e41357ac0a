// The current user's registry hive kept in a text file in the registry-export format.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/Reporting.h"
#include "platformhost/WholeFiles.h"
#include "platform/win32/RegistryHive.h"

namespace idehost {

DECLARE_EXCEPTION(ERegistryFileError, Exception)

// How a hive file is written, so one read is written back as it came:
// - rffUtf8: idehost's own, "Windows Registry Editor Version 5.00" in UTF-8, LF line ends;
// - rffUtf16: the registry editor's export, the same header in UTF-16 LE with a byte order
//   mark, CR LF line ends;
// - rffRegedit4: the older export, "REGEDIT4" in the ANSI code page, CR LF line ends. Its text
//   values, quoted or as hex(1), hex(2) and hex(7), are in the code page too.
enum class TRegistryFileForm { rffUtf8, rffUtf16, rffRegedit4 };

// Adds the keys and values of File to Hive; false, Hive as it was, when there is no file. A
// damaged file raises EMalformedInput naming the file and the line ("FILE:LINE: what is
// wrong"), with everything before the faulty line in Hive, and one the system cannot read
// EFileSystemError ("FILE: cannot be read: ..."). A file that could not be read holds settings
// the host could not read, so it must be left alone. Form, when given, is set to the form the
// file is in (a missing file's is idehost's own).
bool ReadRegistryFile(const std::filesystem::path& File, TRegistryHive& Hive, TRegistryFileForm* Form = nullptr);
// The bytes of a hive file; none when there is no file. EFileSystemError naming File
// ("FILE: cannot be read: ...") when the system cannot read it.
std::optional<std::string> ReadRegistryBytes(const std::filesystem::path& File);
// The same as ReadRegistryFile for text already in memory; FileName only serves the error message.
void ParseRegistryText(std::string_view Text, const String& FileName, TRegistryHive& Hive,
                       TRegistryFileForm* Form = nullptr);

// Replaces File with the whole hive in Form, every key included, or raises
// ERegistryFileError and leaves File as it was. Creates File's folder when missing.
void WriteRegistryFile(const TRegistryHive& Hive, const std::filesystem::path& File,
                       TRegistryFileForm Form = TRegistryFileForm::rffUtf8);
// The file's bytes in Form (rffUtf8: without a byte order mark). ERegistryFileError when
// Form cannot hold the hive exactly.
std::string RegistryText(const TRegistryHive& Hive, TRegistryFileForm Form = TRegistryFileForm::rffUtf8);
// Writes Hive to File in Form as WriteRegistryFile does, or, when Form cannot hold it, in the
// registry editor's own export (rffUtf16), which holds every value; then gives Notify why,
// naming File. Gives the form written.
TRegistryFileForm SaveRegistryFile(const TRegistryHive& Hive, const std::filesystem::path& File,
                                   TRegistryFileForm Form, const TNotify& Notify);
// Why Form cannot hold every name and value of Hive byte for byte (REGEDIT4 holds text only
// in the ANSI code page), naming the first that does not fit; nothing when it can.
std::optional<String> FormCannotHold(const TRegistryHive& Hive, TRegistryFileForm Form);

// A key made, or a value set, as a path below the root.
struct TRegistryChange {
  String Path;
  std::optional<TRegistryValue> Value;  // none: the key itself
};
// The bytes of a hive file (Original, in Form) with Changes made in place, every line they do
// not touch kept byte for byte (its line ends, a byte order mark): a value's lines replaced or
// added to its key's block, a new key's block added at the end. None when the file is not laid
// out as the registry editor exports (a key in two blocks, a deletion), or Form cannot hold a
// change: then the whole hive is written.
std::optional<std::string> EditedRegistryText(std::string_view Original, const std::vector<TRegistryChange>& Changes,
                                              TRegistryFileForm Form);

// A REG_SZ value's data: the text's UTF-16 units, little-endian, with the terminating null.
std::vector<BYTE> StringValueData(const String& Text);

// idehost/registry.reg in the user's settings folder (UserConfigFolder).
std::filesystem::path DefaultRegistryFile();

}  // namespace idehost
