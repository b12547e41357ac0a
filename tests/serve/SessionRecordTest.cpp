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

// A dialog raised within a wait merged into the one before is answered before that wait, in
// the script and in the transcript, as a replay of the script prints it.
TEST(SessionRecord, AnAnswerWithinAMergedWaitComesBeforeIt) {
  idehost::TSessionRecord record;
  idehost::TRunStatus status;
  idehost::TScriptRunner runner(record.Out(), status);
  runner.Define(idehost::TCommand("wait").Integer("MS", 0, UINT32_MAX), [&](const idehost::TArguments& arguments) {
    if (arguments.Integer(0) != 2) return;
    record.RecordAnswer("answer ok");
    record.Out() << "dialog closed ok\n";
  });
  for (const char* line : {"wait 1", "wait 2"}) record.Run(runner, line, "session.script");
  EXPECT_EQ(record.ScriptText(), "answer ok\nwait 3\n");
  EXPECT_EQ(record.Transcript(), "> answer ok\n> wait 3\ndialog closed ok\n");
}

}  // namespace
