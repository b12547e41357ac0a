#include "platformhost/windows/SystemError.h"

#include "platform/rtl/System.h"

std::string SystemErrorText(DWORD Error) {
  WCHAR* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      Error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  String message = length ? FromWide(text, length) : String();
  LocalFree(text);
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
    message.pop_back();
  if (message.empty()) return "error " + std::to_string(Error);
  return StringToUtf8(message);
}
