// The watch over the game's calls into scripts: budget, check interval and stop request.
#include "script/runtime/call_watch.h"

#include <algorithm>

#include "engine/platform.h"
#include "engine/stop_signal.h"

namespace script {
namespace {

// Checks this far apart (ms) make the next interval shorter.
constexpr std::uint64_t kSlowCheckMillis = 4;

// One watched call at a time: the game is single-threaded.
struct Watch {
  std::uint64_t setting = kMaxCallInstructions;
  std::uint64_t budget = kMaxCallInstructions;
  std::uint64_t used = 0;
  std::int32_t interval = kFirstCheckInterval;
  std::uint64_t lastCheck = 0;  // 0: no check yet in this call
  bool spent = false;
};
Watch gWatch;

}  // namespace

bool detail::gWatchedCallEnding = false;

void setCallInstructionBudget(std::uint64_t budget) {
  gWatch.setting = budget == 0 ? kMaxCallInstructions : budget;
}

std::uint64_t callInstructionBudget() { return gWatch.budget; }

void beginWatchedCall(bool ranAwayBefore) {
  gWatch.budget = ranAwayBefore ? std::min(gWatch.setting, kRepeatCallInstructions) : gWatch.setting;
  gWatch.used = 0;
  gWatch.interval = kFirstCheckInterval;
  gWatch.lastCheck = 0;
  gWatch.spent = false;
  detail::gWatchedCallEnding = false;
}

std::int32_t checkInterval() { return detail::gWatchedCallEnding ? 1 : gWatch.interval; }

bool watchedCallSpent() { return gWatch.spent; }

CallVerdict checkCall(std::int32_t ran) {
  std::uint64_t now = engine::monotonicMillis();
  if (gWatch.lastCheck != 0) {
    std::uint64_t elapsed = now - gWatch.lastCheck;
    if (elapsed >= kSlowCheckMillis) {
      gWatch.interval = std::max(1, gWatch.interval / 8);
    } else if (elapsed == 0) {
      gWatch.interval = std::min(kMaxCheckInterval, gWatch.interval * 2);
    }
  }
  gWatch.lastCheck = now;
  gWatch.used += static_cast<std::uint64_t>(std::max(0, ran));
  CallVerdict verdict = CallVerdict::Go;
  if (engine::stopRequested()) {
    verdict = CallVerdict::Stop;
  } else if (gWatch.spent) {
    verdict = CallVerdict::Spent;
  } else if (gWatch.used > gWatch.budget) {
    gWatch.spent = true;
    verdict = CallVerdict::OverBudget;
  }
  detail::gWatchedCallEnding = verdict != CallVerdict::Go;
  return verdict;
}

}  // namespace script
