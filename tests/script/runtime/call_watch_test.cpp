// Calls that never return: the game's stop request ends them quietly, the instruction budget with the error box.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>

#include "engine/stop_signal.h"
#include "script/runtime/call_watch.h"
#include "script/runtime/xHostAPIManager.h"
#include "tests/script/runtime/runtime_fixture.h"

using namespace vmtest;

namespace {

class CallWatch : public VmTest {};

void htRaiseStop(script::ThreadIndex, script::GroupId) { std::raise(SIGTERM); }

void htSpinInside(script::ThreadIndex thread, script::GroupId) { currentGroup()->callFunc(thread, "SPIN"); }

}  // namespace

TEST_F(CallWatch, EndlessCallsEndOnAStopRequestOrPastTheirBudget) {
  xHostAPIManager::getInstance()->addFunc("htRaiseStop", htRaiseStop);
  xHostAPIManager::getInstance()->addFunc("htSpinInside", htSpinInside);
  ProgramBuilder b(1);
  b.func("SPIN");
  int spin = b.emit(Op::INC, {M(0)});
  b.emit(Op::JMP, {Lbl(spin)});
  b.func("OK");
  b.emit(Op::MOV, {M(0), I(5)});
  b.emit(Op::RET);
  b.func("STOPPED");  // asks the game to stop, then never returns
  b.emit(Op::CALLHOST, {b.host("htRaiseStop")});
  int stopped = b.emit(Op::INC, {M(0)});
  b.emit(Op::JMP, {Lbl(stopped)});
  b.func("NAP");  // ten minutes
  b.emit(Op::PAUSE, {I(600000)});
  b.emit(Op::RET);
  b.func("NEST");  // never returns, and neither do the calls it makes through the host
  int nest = b.emit(Op::CALLHOST, {b.host("htSpinInside")});
  b.emit(Op::JMP, {Lbl(nest)});
  ::alarm(120);  // hang guard: these calls used to run for ever
  vm_script& t = load(b);
  const int top = t.top(), base = t.frameBase(), ip = t.ip();
  auto ended = [&](const char* name) {
    EXPECT_TRUE(group_->callFunc(thread_, name)) << name;
    EXPECT_FALSE(t.lastCallCompleted()) << name;
    EXPECT_EQ(t.top(), top) << name;
    EXPECT_EQ(t.frameBase(), base) << name;
    EXPECT_EQ(t.ip(), ip) << name;
    EXPECT_TRUE(group_->callFunc(thread_, "OK"));  // the thread stays usable
    EXPECT_TRUE(t.lastCallCompleted()) << "after " << name;
  };

  {
    engine::StopSignals signals;
    ended("STOPPED");
    ended("NAP");  // the request still waits for the loop
    EXPECT_TRUE(engine::takeStopSignal());
  }
  EXPECT_EQ(errorBoxesWith("Script VM Error"), 0) << "a stop is no script error";
  EXPECT_NE(logText().find("STOPPED ended: the game is stopping"), std::string::npos) << logText();

  constexpr std::uint64_t kBudget = 2 * script::kRepeatCallInstructions;
  script::setCallInstructionBudget(kBudget);
  ended("SPIN");
  EXPECT_EQ(errorBoxesWith("Script VM Error: SPIN ran past " + std::to_string(kBudget) + " instructions"), 1);
  // The game calls it again (every frame of the fade to the title): briefly.
  ended("SPIN");
  EXPECT_EQ(errorBoxesWith("SPIN ran past " + std::to_string(script::kRepeatCallInstructions) + " "), 1);
  // Nested calls share their outermost call's budget, and it is reported once.
  ended("NEST");
  EXPECT_EQ(errorBoxesWith("ran past"), 3);
  script::setCallInstructionBudget(0);
  ::alarm(0);
}
