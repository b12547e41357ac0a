#include "platformhost/SystemCodePage.h"

#include "platformhost/HostedPlatform.h"
#include "platform/rtl/CodePages.h"

void SetSystemCodePage(UINT CodePage) {
  if (!IsCodePageSupported(CodePage))
    throw EConvertError(u"Code page " + IntToStr(CodePage) + u" is not supported");
  THostedPlatform::Instance().SetSystemCodePage(CodePage);
}
