// Time of day, elapsed time across midnight, and the retry policy.
#include <gtest/gtest.h>

#include "fileio/clock.hpp"
#include "fileio/retry.hpp"
#include "platform/dos_peer.hpp"
#include "support/fake_machine.hpp"

namespace vosk {
namespace {

using testing::FakeMachine;

// ClockSecondsOf adds hour*3600, minute*60, seconds and hundredths/100, so {15, 7, 30, 25} gives
// 54000 + 420 + 30.25 = 54450.25. ClockSeconds reads the fake machine's wall clock the same way:
// {1, 2, 3, 4} gives 3600 + 120 + 3 + 0.04 = 3723.04.
TEST(Clock, SecondsSinceMidnightWithHundredths) {
  EXPECT_DOUBLE_EQ(ClockSecondsOf(TimeOfDay{0, 0, 0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(ClockSecondsOf(TimeOfDay{15, 7, 30, 25}), 15 * 3600 + 7 * 60 + 30.25);
  EXPECT_DOUBLE_EQ(ClockSecondsOf(TimeOfDay{23, 59, 59, 99}), 86399.99);
  FakeMachine m;
  m.wallStart = TimeOfDay{1, 2, 3, 4};
  EXPECT_DOUBLE_EQ(ClockSeconds(m), 3723.04);
}

// 23:59:50 is 86390 s and 00:00:05 is 5 s, so the elapsed time wraps through the 86400 s day to 15
// s. Limits count whole seconds only, so 0.99 s does not reach 1, while 10.10 to 11.10 does.
TEST(Clock, TimeOfDayArithmeticAcrossMidnight) {
  double start = ClockSecondsOf(TimeOfDay{23, 59, 50, 0});
  double now = ClockSecondsOf(TimeOfDay{0, 0, 5, 0});
  EXPECT_TRUE(ElapsedAtLeast(start, now, 15));
  EXPECT_FALSE(ElapsedAtLeast(start, now, 16));
  EXPECT_TRUE(ElapsedAtLeast(start, start, 0));
  EXPECT_FALSE(ElapsedAtLeast(start, start + 0.99, 1));  // whole seconds only
  EXPECT_TRUE(ElapsedAtLeast(10.10, 11.10, 1));
}

// The stopwatch counts the fake machine's milliseconds rather than the time of day, so the wrap
// from 23:59:59 to 00:00:00 does not affect it. 14999 ms is still short of 15 s, and one more
// millisecond reaches it.
TEST(Clock, MonotonicElapsedTimeIgnoresMidnight) {
  FakeMachine m;
  m.wallStart = TimeOfDay{23, 59, 50, 0};
  Stopwatch sw = StartStopwatch(m);
  EXPECT_TRUE(ElapsedAtLeast(m, sw, 0));  // a limit of 0 is true at once
  m.Advance(14'999);
  EXPECT_FALSE(ElapsedAtLeast(m, sw, 15));
  m.Advance(1);
  EXPECT_EQ(m.Now().hour, 0);  // the wall clock wrapped
  EXPECT_TRUE(ElapsedAtLeast(m, sw, 15));
  EXPECT_FALSE(ElapsedAtLeast(m, sw, 16));
  EXPECT_EQ(ElapsedMs(m, sw), 15'000);
}

// Error 5 keeps the loop going. Each try is followed by a 500 ms delay, so 20 tries use up the
// 10000 ms window and the last code is returned.
TEST(RetryWhileLocked, GivesUpAfterTenSecondsOfConflicts) {
  FakeMachine m;
  FileState fs(m);
  int tries = 0;
  EXPECT_EQ(RetryWhileLocked(fs, [&] { ++tries; return 5; }), 5);
  EXPECT_EQ(tries, 20);
  EXPECT_EQ(m.delays, 10'000);
}

// Three failed tries wait 3 * 500 = 1500 ms. The fourth returns 0 and is not followed by a delay.
TEST(RetryWhileLocked, StopsAsSoonAsTheConflictClears) {
  FakeMachine m;
  FileState fs(m);
  int tries = 0;
  EXPECT_EQ(RetryWhileLocked(fs, [&] { return ++tries < 4 ? 5 : 0; }), 0);
  EXPECT_EQ(tries, 4);
  EXPECT_EQ(m.delays, 1'500);
}

// Codes other than 5 are returned after the first try and never cause a delay.
TEST(RetryWhileLocked, OnlyAccessDeniedIsRetried) {
  FakeMachine m;
  FileState fs(m);
  for (int code : {0, 2, 3, 100, 101}) {
    int tries = 0;
    EXPECT_EQ(RetryWhileLocked(fs, [&] { ++tries; return code; }), code);
    EXPECT_EQ(tries, 1) << code;
  }
  EXPECT_EQ(m.delays, 0);
}

// Each try's own 1500 ms counts toward the window along with the 500 ms delay, so 5 tries of 2 s
// each reach 10 s.
TEST(RetryWhileLocked, SlowOperationsCountTowardTheWindow) {
  FakeMachine m;
  FileState fs(m);
  int tries = 0;
  EXPECT_EQ(RetryWhileLocked(fs, [&] { ++tries; m.Advance(1'500); return 5; }), 5);
  EXPECT_EQ(tries, 5);  // 2 s a try
}

// The peer holds the file with mode 0x11, so the deny-none read fails with 5. On the third try the
// peer is released before the open runs, so that open succeeds.
TEST(RetryWhileLocked, WaitsOutAHeldFile) {
  testing::TempDir dir;
  std::string path = dir / "PLANETS.DAT";
  testing::WriteBytes(path, "p");
  FakeMachine m;
  FileState fs(m);
  auto peer = std::make_unique<testing::Peer>(path, 0x11);  // a game writing exclusively
  ASSERT_EQ(peer->Result(), 0);
  int tries = 0;
  dos::File f;
  SetShareMode(fs, ShareMode::ReadDenyNone);
  int rc = RetryWhileLocked(fs, [&] {
    if (++tries == 3) peer.reset();  // the game lets go
    return OpenRecordFile(fs, path, f);
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(tries, 3);
  EXPECT_TRUE(f.IsOpen());
}

}  // namespace
}  // namespace vosk
