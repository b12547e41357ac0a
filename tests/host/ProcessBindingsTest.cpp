// The one owner of the process-wide globals: alone while it lives, and what it bound goes
// when it goes, last bound first.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "host/process/IDE.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/ProcessBindings.h"

namespace {

TEST(ProcessBindings, ASecondOwnerIsRefusedWhileTheFirstLives) {
  {
    TProcessBindings first;
    EXPECT_THROW(TProcessBindings second, EInvalidOperation);
    idehost::TRunStatus status;
    EXPECT_THROW(idehost::TIDEHost(std::cout, idehost::THostSettings{}, status), EInvalidOperation);
  }
  EXPECT_NO_THROW(TProcessBindings again);
}

TEST(ProcessBindings, WhatWasBoundIsUnboundWhenTheOwnerGoes) {
  TRegistryHive hive;
  {
    TProcessBindings bindings;
    bindings.BindCurrentUserHive(&hive);
    bindings.BindServices(ComPtr<IBorlandIDEServices>(new idehost::TServicesObject()));
    bindings.BindSplashScreenServices(ComPtr<IOTASplashScreenServices>(new idehost::TSplashScreenServices()));
    bindings.BindMessageDlgHandler([](const TMessageDlgRequest&) { return mrCancel; });
    // The answer mrCancel can only come from the bound handler, since without one the same
    // question is answered mrOk, as checked at the end.
    EXPECT_EQ(MessageDlg(u"Sure?", mtConfirmation, {mbOK, mbCancel}, 0), mrCancel);
  }
  EXPECT_EQ(CurrentUserHive(), nullptr);
  EXPECT_FALSE(BorlandIDEServices);
  EXPECT_FALSE(SplashScreenServices);
  EXPECT_EQ(MessageDlg(u"Sure?", mtConfirmation, {mbOK, mbCancel}, 0), mrOk);
}

// A message-box handler that, when it is let go, notes whether the hive was bound then.
TMessageDlgHandler WitnessOfTheHive(std::optional<bool>& HiveBoundWhenLetGo) {
  struct TWitness {
    std::optional<bool>& Seen;
    // Runs once, when the last copy of the handler is dropped. Copies share the witness through
    // the shared pointer, so copying or moving the handler records nothing early.
    ~TWitness() { Seen = CurrentUserHive() != nullptr; }
  };
  auto witness = std::make_shared<TWitness>(HiveBoundWhenLetGo);
  return [witness](const TMessageDlgRequest&) { return mrOk; };
}

// In the third case the order stays hive, handler, so the handler goes first and still sees the
// hive. Had the second binding moved the hive to the end, the hive would go first and the result
// would be false.
TEST(ProcessBindings, TheLastBoundIsUnboundFirstAndABindingAgainKeepsItsPlace) {
  enum TStep { BindHive, BindHandler };
  const struct {
    const char* What;
    std::vector<TStep> Steps;
    bool HiveBoundWhenTheHandlerGoes;
  } cases[] = {
      {"hive, then handler", {BindHive, BindHandler}, true},
      {"handler, then hive", {BindHandler, BindHive}, false},
      {"hive, handler, hive again", {BindHive, BindHandler, BindHive}, true},
  };
  for (const auto& c : cases) {
    TRegistryHive hive;
    // Declared outside the block because it is written while the bindings are being destroyed.
    // Empty means the handler was never let go, which differs from a hive already unbound.
    std::optional<bool> hiveBound;
    {
      TProcessBindings bindings;
      for (const TStep step : c.Steps)
        if (step == BindHive)
          bindings.BindCurrentUserHive(&hive);
        else
          bindings.BindMessageDlgHandler(WitnessOfTheHive(hiveBound));
    }
    ASSERT_TRUE(hiveBound) << c.What;
    EXPECT_EQ(*hiveBound, c.HiveBoundWhenTheHandlerGoes) << c.What;
  }
}

}  // namespace
