// The watch over the game's calls into scripts: an instruction budget per call, and the game's stop request.
//
// The interpreter counts its instructions down from checkInterval() and
// calls checkCall at the first jump or call after the count ran out (every
// loop and every recursion passes one); between checks it reads no clock. A
// call from the game is watched with the calls it makes in turn through host
// functions (on any thread), which share its budget.
#pragma once

#include <cstdint>

namespace script {

// The instructions one call from the game may run before it ends with the VM
// error box ("Script VM Error: UPDATE ran past 2147483648 instructions").
// Seconds of work at the interpreter's speed (an empty endless loop meets it
// in 4-6 s) and about 21,800 times the demo route's heaviest call (a stage's
// "Update": 98,506 as counted here, 200,962 instructions), so only a script
// that never returns meets it. Counted by checkCall; a fused run of
// instructions counts once, so the call has run at least this many when it
// ends.
constexpr std::uint64_t kMaxCallInstructions = std::uint64_t{1} << 31;
// The budget of a function whose call from the game ran past its budget
// before, until its script is loaded again: the game goes on calling it (a
// stage's "Update" every frame while the screen fades back to the title),
// and each of those calls must not take seconds.
constexpr std::uint64_t kRepeatCallInstructions = std::uint64_t{1} << 20;
// Tests: another budget for every call; 0 puts kMaxCallInstructions back.
void setCallInstructionBudget(std::uint64_t budget);
// The budget of the call being watched.
std::uint64_t callInstructionBudget();

// The most instructions counted between two checks, and the first count of
// a call: each check doubles the count while checks come within a
// millisecond of each other and cuts it when they come slowly (long texts,
// slow host functions), so a stop request is seen within milliseconds either
// way.
constexpr std::int32_t kMaxCheckInterval = 1 << 16;
constexpr std::int32_t kFirstCheckInterval = 1 << 10;

enum class CallVerdict : std::uint8_t {
  Go,
  Stop,        // the game was asked to stop (engine::stopRequested): end the call quietly
  OverBudget,  // the call ran past its budget: end it with the error box
  Spent,       // the same, already reported in this call: end it quietly
};

// Starts watching a call from the game (not one nested in another);
// [ranAwayBefore]: its function ran past its budget before.
void beginWatchedCall(bool ranAwayBefore);
// Instructions to run before the next check; 1 once the watched call is
// ending, so that every call of its nest ends at its next instruction.
std::int32_t checkInterval();
// A check after [ran] instructions.
CallVerdict checkCall(std::int32_t ran);
// True once a check ended a call of the watched nest (anything but Go).
// Inline: the interpreter asks after every host call.
inline bool watchedCallEnding();
// True once the watched call ran past its budget.
bool watchedCallSpent();

namespace detail {
extern bool gWatchedCallEnding;
}  // namespace detail
inline bool watchedCallEnding() { return detail::gWatchedCallEnding; }

}  // namespace script
