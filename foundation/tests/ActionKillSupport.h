#pragma once
// A program killed in the middle of an action that writes several tables:
// the action runs in a forked child, which kills itself at a named step of
// the action's journal (xJournalAction's step hook), as a power cut or a
// kill would stop it there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QString>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

// Runs `action` in a child process that stops once the action of `kind`
// has reached `step`, its journal on the disk and its records locked, and
// waits there to be killed (end(SIGKILL)): a program that dies while
// another waits for one of its records. The child writes "y" when it has
// reached the step (read(1)).
inline std::unique_ptr<odtest::ForkedChild> pausedAtStep(const QString& kind, int step,
                                                         const std::function<void()>& action) {
  auto child = std::make_unique<odtest::ForkedChild>([&](int ready) {
    xJournalAction::setStepHook([&, ready](const QString& k, int s) {
      if (k != kind || s != step) return;
      odtest::ForkedChild::say(ready, "y");
      odtest::ForkedChild::waitForSignal();
    });
    action();
    return 0;
  });
  return child;
}

// The kill points of one action a run visits, out of `first`..`last`. A
// long run (ORDERDESK_KILL_POINTS=all, as tools/test --sanitize runs) visits
// every one. Otherwise the first, the last and kSampled of those between
// them, chosen anew for each run from ORDERDESK_KILL_SEED (the run's start
// when unset): every run, the plain and the checked one alike, meets other
// middle steps, and the seed, printed with the steps, repeats a run's
// choice. `name` tells the actions of one test apart.
class KillPoints {
 public:
  static constexpr int kSampled = 2;

  KillPoints(const std::string& name, int first, int last) {
    const char* every = std::getenv("ORDERDESK_KILL_POINTS");
    const bool all = every && std::string(every) == "all";
    std::vector<int> between;
    for (int s = first + 1; s < last; ++s) between.push_back(s);
    if (all || between.size() <= static_cast<size_t>(kSampled)) {
      m_visited = between;
    } else {
      // FNV-1a of the test and the action: the choice depends on the seed
      // and the names only.
      const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string key = (test ? std::string(test->test_suite_name()) + "." + test->name() : "") + "/" + name;
      uint64_t h = 1469598103934665603ull ^ seed();
      for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
      std::mt19937_64 pick(h);
      std::sample(between.begin(), between.end(), std::back_inserter(m_visited), kSampled, pick);
    }
    m_visited.insert(m_visited.begin(), first);
    if (last > first) m_visited.push_back(last);
    std::string steps;
    for (int s : m_visited) steps += " " + std::to_string(s);
    std::printf("kill points of %s:%s (of %d..%d; ORDERDESK_KILL_SEED=%llu%s)\n", name.c_str(), steps.c_str(), first,
                last, static_cast<unsigned long long>(seed()), all ? ", every one" : "");
  }

  bool visits(int step) const { return std::find(m_visited.begin(), m_visited.end(), step) != m_visited.end(); }
  // The visited steps, in their order.
  const std::vector<int>& steps() const { return m_visited; }

  // The seed of this run's choice: ORDERDESK_KILL_SEED, else the run's start.
  static uint64_t seed() {
    static const uint64_t s = [] {
      const char* given = std::getenv("ORDERDESK_KILL_SEED");
      return given && *given ? std::strtoull(given, nullptr, 10) : static_cast<uint64_t>(std::time(nullptr));
    }();
    return s;
  }

 private:
  std::vector<int> m_visited;
};

// The lengths to cut a journal of `size` bytes at, or the offsets to change
// one of its bytes at, that a test of a damaged journal tries: every one in
// a long run (ORDERDESK_KILL_POINTS=all). Otherwise those of `always` (the
// ends, and the edges its reader tells apart) and `spread` more, evenly
// apart from a start that the run's seed and `name` choose, so that every
// run meets other bytes and the seed repeats a run's choice.
inline std::vector<int> damagePoints(const std::string& name, int size, const std::vector<int>& always,
                                     int spread = 160) {
  const char* every = std::getenv("ORDERDESK_KILL_POINTS");
  const bool all = every && std::string(every) == "all";
  std::vector<int> points;
  if (all || size <= spread + static_cast<int>(always.size())) {
    for (int i = 0; i < size; ++i) points.push_back(i);
  } else {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string key = (test ? std::string(test->test_suite_name()) + "." + test->name() : "") + "/" + name;
    uint64_t h = 1469598103934665603ull ^ KillPoints::seed();
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    const int stride = size / spread;
    for (int i = static_cast<int>(h % static_cast<uint64_t>(stride)); i < size; i += stride) points.push_back(i);
    for (int i : always)
      if (i >= 0 && i < size) points.push_back(i);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
  }
  std::printf("damage points of %s: %zu of %d (ORDERDESK_KILL_SEED=%llu%s)\n", name.c_str(), points.size(), size,
              static_cast<unsigned long long>(KillPoints::seed()), all ? ", every one" : "");
  return points;
}

// Runs `round` at the kill points of an action that has `kills` of them
// (steps -1 .. kills-2, as KillPoints chooses), then once at step kills-1,
// where the action runs whole. Each round kills the action at its step
// (setting `killed` from killedAtStep) and checks what the next PC makes of
// it; a visited step that does not kill, or a last round that does, fails
// the test: the action has another number of writes than `kills` says.
inline void killAtSteps(const std::string& name, int kills, const std::function<void(int step, bool& killed)>& round) {
  const KillPoints points(name, -1, kills - 2);
  for (int step : points.steps()) {
    bool killed = false;
    round(step, killed);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(killed) << name << " ran whole before its step " << step << ": it has fewer than " << kills
                        << " kill points";
  }
  bool killed = false;
  round(kills - 1, killed);
  EXPECT_FALSE(killed) << name << " was killed at step " << kills - 1 << ": it has more than " << kills
                       << " kill points";
}

}  // namespace ftest
