// The stop-signal watcher both front ends stand on: signals raised in this process are recorded
// and wake the descriptor instead of ending the test, and whatever was there before comes back.
#include "core/io/StopSignalWatcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "core/base/Errors.h"

namespace tessor {
namespace {

// Whether the descriptor has something to read now; poll does not wait.
bool Readable(int descriptor) {
  pollfd watched{descriptor, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

void (*HandlerOf(int number))(int) {
  struct sigaction now {};
  ::sigaction(number, nullptr, &now);
  return now.sa_handler;
}

volatile std::sig_atomic_t g_testHandlerCalls = 0;
extern "C" void CountingHandler(int) {
  g_testHandlerCalls = g_testHandlerCalls + 1;
}

// Sets a disposition for the test and puts the one from before back on every way out.
class Disposition {
 public:
  Disposition(int number, void (*handler)(int)) : m_number(number) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, &m_before);
  }
  Disposition(const Disposition&) = delete;
  Disposition& operator=(const Disposition&) = delete;
  ~Disposition() { ::sigaction(m_number, &m_before, nullptr); }

 private:
  int m_number;
  struct sigaction m_before {};
};

class StopSignalWatcherTest : public ::testing::TestWithParam<int> {};

// The first signal is the one told, however many follow; each wakes the descriptor again once
// what woke it before was read away.
TEST_P(StopSignalWatcherTest, RecordsTheFirstSignalAndWakesTheDescriptorForEach) {
  const int first = GetParam();
  const StopSignalWatcher watcher;
  EXPECT_EQ(StopSignalWatcher::Received(), 0);
  EXPECT_FALSE(Readable(watcher.WakeUpDescriptor()));

  ASSERT_EQ(::raise(first), 0);
  EXPECT_EQ(StopSignalWatcher::Received(), first);
  EXPECT_TRUE(Readable(watcher.WakeUpDescriptor()));
  watcher.DrainWakeUps();
  EXPECT_FALSE(Readable(watcher.WakeUpDescriptor()));

  const int second = first == SIGTERM ? SIGINT : SIGTERM;
  ASSERT_EQ(::raise(second), 0);
  ASSERT_EQ(::raise(second), 0);
  EXPECT_EQ(StopSignalWatcher::Received(), first);
  EXPECT_TRUE(Readable(watcher.WakeUpDescriptor()));
  watcher.DrainWakeUps();
  EXPECT_FALSE(Readable(watcher.WakeUpDescriptor()));
}

// The record belongs to one run of a program: a new watcher starts with none.
TEST_P(StopSignalWatcherTest, ANewWatcherForgetsTheSignalOfTheLastOne) {
  {
    const StopSignalWatcher watcher;
    ASSERT_EQ(::raise(GetParam()), 0);
    ASSERT_EQ(StopSignalWatcher::Received(), GetParam());
  }
  const StopSignalWatcher watcher;
  EXPECT_EQ(StopSignalWatcher::Received(), 0);
  EXPECT_FALSE(Readable(watcher.WakeUpDescriptor()));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalWatcherTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT    ? "SIGINT"
                                              : info.param == SIGTERM ? "SIGTERM"
                                                                      : "SIGHUP");
                         });

// A reader of standard output that goes away makes a write fail, instead of killing a build
// half-way; once the watcher is gone, the signal does what it did before.
TEST(StopSignalWatcherPipeTest, AWriteToAPipeNobodyReadsFailsInsteadOfEndingTheProgram) {
  const Disposition counted(SIGPIPE, CountingHandler);
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  {
    const StopSignalWatcher watcher;
    errno = 0;
    EXPECT_EQ(::write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_EQ(g_testHandlerCalls, 0);
    EXPECT_EQ(StopSignalWatcher::Received(), 0) << "SIGPIPE is no stop signal";
  }
  EXPECT_EQ(::write(ends[1], "x", 1), -1);
  EXPECT_EQ(g_testHandlerCalls, 1);
  ::close(ends[1]);
}

TEST(StopSignalWatcherLifetimeTest, TheDispositionsFromBeforeComeBack) {
  const Disposition ignoredHangUp(SIGHUP, SIG_IGN);
  const Disposition countedInterrupt(SIGINT, CountingHandler);
  const Disposition defaultTerminate(SIGTERM, SIG_DFL);
  const Disposition defaultPipe(SIGPIPE, SIG_DFL);
  {
    const StopSignalWatcher watcher;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
      EXPECT_NE(HandlerOf(number), SIG_IGN) << number;
      EXPECT_NE(HandlerOf(number), SIG_DFL) << number;
      EXPECT_NE(HandlerOf(number), &CountingHandler) << number;
    }
    EXPECT_EQ(HandlerOf(SIGPIPE), SIG_IGN);
  }
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
  EXPECT_EQ(HandlerOf(SIGINT), &CountingHandler);
  EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGPIPE), SIG_DFL);
}

// The handler finds its watcher through globals, so a second one is refused and the first goes
// on working as before.
TEST(StopSignalWatcherLifetimeTest, OneWatcherAtATime) {
  const StopSignalWatcher watcher;
  EXPECT_THROW(StopSignalWatcher(), EOutOfResources);
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(StopSignalWatcher::Received(), SIGTERM);
  EXPECT_TRUE(Readable(watcher.WakeUpDescriptor()));
}

}  // namespace
}  // namespace tessor
