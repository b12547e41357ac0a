// The platform's modal message box. The host decides how a box closes, so MessageDlg hands
// each box to the handler the host installed.
#pragma once

#include <functional>

#include "platform/rtl/System.h"

enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;

// The buttons that fit the one-byte set, in the platform's order.
enum class TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll };
using enum TMsgDlgBtn;
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// Modal results.
inline constexpr int32_t mrNone = 0;
inline constexpr int32_t mrOk = 1;
inline constexpr int32_t mrCancel = 2;
inline constexpr int32_t mrAbort = 3;
inline constexpr int32_t mrRetry = 4;
inline constexpr int32_t mrIgnore = 5;
inline constexpr int32_t mrYes = 6;
inline constexpr int32_t mrNo = 7;
inline constexpr int32_t mrAll = 12;

struct TMessageDlgRequest {
  String Msg;
  TMsgDlgType DlgType;
  TMsgDlgButtons Buttons;
  int32_t HelpCtx;
};

// Shows the box and gives the modal result of the button that closed it.
using TMessageDlgHandler = std::function<int32_t(const TMessageDlgRequest& Request)>;

// An empty handler removes the host's; boxes then close at once with mrOk.
void SetMessageDlgHandler(TMessageDlgHandler Handler);

// Modal: returns when the box is closed, with the result the handler gave.
int32_t MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx);
