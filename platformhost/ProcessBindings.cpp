#include "platformhost/ProcessBindings.h"

#include <algorithm>
#include <atomic>

#include "platformhost/CurrentUserHive.h"
#include "platformhost/HostedPlatform.h"

namespace {
std::atomic<bool> owned{false};
}  // namespace

TProcessBindings::TProcessBindings() {
  if (owned.exchange(true))
    throw EInvalidOperation(u"The process's globals are bound already: only one owner may bind them at a time");
  // The platform's objects are counted from here on, before the owner's host makes any.
  THostedPlatform::Instance();
}

TProcessBindings::~TProcessBindings() {
  for (auto global = order_.rbegin(); global != order_.rend(); ++global) Unbind(*global);
  owned.store(false);
}

void TProcessBindings::BindServices(ComPtr<IBorlandIDEServices> Services) {
  BorlandIDEServices = std::move(Services);
  Bound(TGlobal::gServices);
}

void TProcessBindings::BindSplashScreenServices(ComPtr<IOTASplashScreenServices> Splash) {
  SplashScreenServices = std::move(Splash);
  Bound(TGlobal::gSplashScreen);
}

void TProcessBindings::BindMessageDlgHandler(TMessageDlgHandler Handler) {
  SetMessageDlgHandler(std::move(Handler));
  Bound(TGlobal::gMessageDlg);
}

void TProcessBindings::BindExceptionHandler(TExceptionEvent Handler) {
  Application->SetOnException(std::move(Handler));
  Bound(TGlobal::gExceptionHandler);
}

void TProcessBindings::BindCurrentUserHive(TRegistryHive* Hive) {
  SetCurrentUserHive(Hive);
  Bound(TGlobal::gCurrentUserHive);
}

void TProcessBindings::Bound(TGlobal Global) {
  if (std::find(order_.begin(), order_.end(), Global) == order_.end()) order_.push_back(Global);
}

void TProcessBindings::Unbind(TGlobal Global) {
  switch (Global) {
    case TGlobal::gServices:
      BorlandIDEServices.reset();
      break;
    case TGlobal::gSplashScreen:
      SplashScreenServices.reset();
      break;
    case TGlobal::gMessageDlg:
      SetMessageDlgHandler({});
      break;
    case TGlobal::gExceptionHandler:
      Application->SetOnException({});
      break;
    case TGlobal::gCurrentUserHive:
      SetCurrentUserHive(nullptr);
      break;
  }
}
