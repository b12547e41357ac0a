// The session record of the page: the script a replay runs.
#include <gtest/gtest.h>

#include "host/script/ScriptRunner.h"
#include "host/serve/SessionRecord.h"

namespace {

// Waits a replay would refuse are never written: a merged wait stops at what a wait accepts.
TEST(SessionRecord, MergedWaitsStayWithinWhatAWaitAccepts) {
  idehost::TSessionRecord record;
  idehost::TRunStatus status;
  idehost::TScriptRunner runner(record.Out(), status);
  runner.Define(idehost::TCommand("wait").Integer("MS", 0, UINT32_MAX), [](const idehost::TArguments&) {});
  for (const char* line : {"wait 4000000000", "wait 294967295", "wait 1", "wait 2"})
    record.Run(runner, line, "session.script");
  EXPECT_FALSE(status.Failed());
  EXPECT_EQ(record.ScriptText(), "wait 4294967295\nwait 3\n");
}

}  // namespace
