// The process-wide globals the plug-ins and the platform read: the IDE's services, the
// splash-screen services, the message-box handler, Application's error handler and the
// current user's hive. One owner binds them at a time: a second owner while one lives is
// refused, and an owner unbinds what it bound, in the reverse order, when it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "ide/ToolsAPI.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/RegistryHive.h"

class TProcessBindings {
 public:
  // EInvalidOperation while another owner lives.
  TProcessBindings();
  ~TProcessBindings();
  TProcessBindings(const TProcessBindings&) = delete;
  TProcessBindings& operator=(const TProcessBindings&) = delete;

  // Each binds its global until the owner goes; binding one again gives it the new value and
  // keeps its place in the order.
  void BindServices(ComPtr<IBorlandIDEServices> Services);
  void BindSplashScreenServices(ComPtr<IOTASplashScreenServices> Splash);
  void BindMessageDlgHandler(TMessageDlgHandler Handler);
  void BindExceptionHandler(TExceptionEvent Handler);
  void BindCurrentUserHive(TRegistryHive* Hive);

 private:
  enum class TGlobal : uint8_t { gServices, gSplashScreen, gMessageDlg, gExceptionHandler, gCurrentUserHive };
  void Bound(TGlobal Global);
  static void Unbind(TGlobal Global);

  std::vector<TGlobal> order_;  // first bound first
};
