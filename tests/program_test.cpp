// Start-up and shutdown seen from outside: exit codes and what the program leaves in the state.
#include <gtest/gtest.h>

#include "support/headless_run_helper.h"

TEST(Program, QuitFromTheFirstMenuEndsWithZero) {
  for (const char* quit : {"0 113\n", "0 81\n"}) {  // "q" and "Q"
    const ScriptRun run = RunScript(quit);
    EXPECT_EQ(run.Outcome.How, RunOutcome::End::ProgramEnded);
    EXPECT_EQ(run.Outcome.ExitCode, 0);
    EXPECT_EQ(run.Final.PlayerCount, 1);
    EXPECT_EQ(run.Final.TickDelay, 30);
  }
}

TEST(Program, GraphicsThatCannotStartEndWithOne) {
  ScriptRunOptions options;
  options.FailGraphics = true;
  const ScriptRun run = RunScript("0 113\n", options);
  EXPECT_EQ(run.Outcome.How, RunOutcome::End::ProgramEnded);
  EXPECT_EQ(run.Outcome.ExitCode, 1);
  EXPECT_EQ(run.Final.PlayerCount, 0) << "nothing runs after graphics fail";
}

TEST(Program, CtrlBreakEndsWith255AtTheNextKeyRead) {
  // Keys waiting before the break are discarded: "q" never quits.
  const ScriptRun run = RunScript("100 break\n100 113\n");
  EXPECT_EQ(run.Outcome.ExitCode, 255);
  EXPECT_EQ(run.Outcome.TimeMs, 100);
}

TEST(Program, RunStopsWhenTheScriptRunsOut) {
  const ScriptRun run = RunScript("");
  EXPECT_EQ(run.Outcome.How, RunOutcome::End::WaitingForKey);
  EXPECT_EQ(DescribeOutcome(run.Outcome), "stopped: waiting for a key at 0 ms");
}
