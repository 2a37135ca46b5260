// A machine for headless tests: a scripted keyboard and a clock that only
// moves when the program waits.  A keyboard that runs dry throws, so a test
// that expects more keys than it gave fails instead of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/machine.hpp"

namespace vosk::testing {

struct KeysRanDry : std::runtime_error {
  KeysRanDry() : std::runtime_error("the scripted keyboard ran dry") {}
};

// Key script helpers: ext(72) is the two-byte form of an extended key.
inline std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }
inline const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77),
                         kHome = Ext(71), kEnd = Ext(79), kPgUp = Ext(73), kPgDn = Ext(81),
                         kIns = Ext(82), kDel = Ext(83);
inline const std::string kEsc = "\x1b", kEnter = "\r", kBackspace = "\b";

class FakeMachine : public Machine {
 public:
  FakeMachine() = default;
  explicit FakeMachine(std::string_view keys) { Type(keys); }

  void Type(std::string_view keys) {
    for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
  }
  size_t KeysLeft() const { return keys_.size(); }

  uint8_t ReadKey() override {
    ++reads;
    if (onRead) onRead();
    if (keys_.empty()) throw KeysRanDry();
    uint8_t k = keys_.front();
    keys_.pop_front();
    return k;
  }
  bool KeyWaiting() override { return !keys_.empty() && keyWaitingEnabled; }
  void Delay(int ms) override {
    delays += ms;
    now_ += ms;
    if (onDelay) onDelay(delays);
  }
  int64_t MonotonicMs() override { return now_; }
  TimeOfDay Now() override {
    TimeOfDay t = wallStart;
    int64_t total = ((int64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths + (now_ - kStartMs) / 10;
    total %= 8640000;
    t.hundredths = int(total % 100);
    t.second = int(total / 100 % 60);
    t.minute = int(total / 6000 % 60);
    t.hour = int(total / 360000);
    return t;
  }

  void Advance(int64_t ms) { now_ += ms; }
  // The signal that "ended" the program, for exit-handler tests.
  int StopSignal() const override { return stopSignal; }
  int stopSignal = 0;

  TimeOfDay wallStart{15, 7, 0, 0, 2026, 6, 21};
  bool keyWaitingEnabled = true;
  int64_t delays = 0;
  int reads = 0;
  std::function<void()> onRead;
  // Called after each delay with the milliseconds waited so far (a peer
  // that lets go of a file after a while, for instance).
  std::function<void(int64_t)> onDelay;

 private:
  std::deque<uint8_t> keys_;
  static constexpr int64_t kStartMs = 1'000'000;
  int64_t now_ = kStartMs;
};

}  // namespace vosk::testing
