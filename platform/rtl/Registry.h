// The INI-style registry accessor: one key under HKEY_CURRENT_USER whose subkeys are the
// sections and whose sections' values are the entries. Integers are kept as decimal text.
#pragma once

#include "platform/rtl/System.h"
#include "platform/winapi/Windows.h"

DECLARE_EXCEPTION(ERegistryException, Exception)

// Closes a key handle when it goes.
class TKeyHandle {
 public:
  TKeyHandle() = default;
  ~TKeyHandle() { Close(); }
  TKeyHandle(const TKeyHandle&) = delete;
  TKeyHandle& operator=(const TKeyHandle&) = delete;
  HKEY* Out() { return &handle_; }
  HKEY Get() const { return handle_; }
  void Close() {
    if (handle_) RegCloseKey(handle_);
    handle_ = nullptr;
  }

 private:
  HKEY handle_ = nullptr;
};

class TRegIniFile : public TObject {
  DECLARE_CLASS(TRegIniFile)
 public:
  // Opens HKEY_CURRENT_USER\FileName, creating the key when missing; the key stays open until
  // destruction. ERegistryException when it cannot be opened.
  explicit TRegIniFile(const String& FileName);
  // Closes the key, after which what was written through it is saved.
  ~TRegIniFile() override;

  const String& FileName() const { return fileName_; }

  // Default when the section or the value is missing, or the value holds no string.
  String ReadString(const String& Section, const String& Ident, const String& Default);
  // Default when the section or the value is missing, or the value holds neither decimal
  // text that fits 32 bits nor a REG_DWORD.
  int32_t ReadInteger(const String& Section, const String& Ident, int32_t Default);
  // Both create the section when missing; the integer goes in as decimal text (REG_SZ).
  void WriteString(const String& Section, const String& Ident, const String& Value);
  void WriteInteger(const String& Section, const String& Ident, int32_t Value);

 private:
  String fileName_;
  TKeyHandle key_;
};
