#include "platformhost/SystemCodePage.h"

#include "platform/rtl/System.h"

void SetSystemCodePage(UINT CodePage) {
  if (CodePage != GetACP())
    throw EConvertError(u"The system ANSI code page is " + IntToStr(GetACP()) +
                        u"; Windows does not let a program change it to " + IntToStr(CodePage));
}
