#pragma once
// A program killed in the middle of an action that writes several tables:
// the action runs in a forked child, which kills itself at a named step of
// the action's journal (xJournalAction's step hook), as a power cut or a
// kill would stop it there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QString>
#include <csignal>
#include <functional>

#include "tables/xActionJournal.h"
#include "testsupport/ForkedChild.h"

namespace ftest {

// Runs `action` in a child process that kills itself once the action of
// `kind` has reached `step` (-1: its journal made but not yet whole; 0: the
// journal on the disk; n: its n-th write made). True when the child was
// killed there; false when it ended well without reaching the step (the
// action has fewer writes); anything else fails the test.
inline bool killedAtStep(const QString& kind, int step, const std::function<void()>& action) {
  odtest::ForkedChild child([&](int) {
    xJournalAction::setStepHook([&](const QString& k, int s) {
      if (k == kind && s == step) ::raise(SIGKILL);
    });
    action();
    return 0;
  });
  const int status = child.end(0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << kind.toStdString() << " step " << step;
  return true;
}

// Runs `round` for the steps -1, 0, 1, ... of an action: each round kills
// the action at its step (setting `killed` from killedAtStep) and checks what
// the next PC makes of it. Ends at the first round whose action ran whole
// (it has no such step) and returns how many rounds killed it; -1 when a
// round failed fatally or none ran whole within `maxSteps`.
inline int killAtEveryStep(const std::function<void(int step, bool& killed)>& round, int maxSteps = 40) {
  for (int step = -1; step < maxSteps; ++step) {
    bool killed = false;
    round(step, killed);
    if (::testing::Test::HasFatalFailure()) return -1;
    if (!killed) return step + 1;
  }
  return -1;
}

}  // namespace ftest
