// The script interpreter: one dispatch loop over the instruction table.
#include <bit>
#include <iterator>
#include <string_view>

#include "base/xLogFile.h"
#include "engine/hge.h"
#include "engine/platform.h"
#include "engine/stop_signal.h"
#include "script/runtime/interpreter_ops.h"
#include "script/runtime/number_text.h"
#include "script/runtime/opcodes.h"
#include "script/runtime/vm_script.h"

using script::Code;

using namespace script::ops;

// Checked operands: array elements and cells that may lie outside the stack.
// Reads outside the stack read cell 0; writes go to a scratch cell and are
// dropped.
vm_value* vm_script::checkedCell(const script::OperandPath& path, bool forWrite) {
  std::int64_t cell;
  if (path.element) {
    std::int64_t indexCell = path.indexCell < 0 ? std::int64_t{base_} + path.indexCell : path.indexCell;
    const vm_value& holder = static_cast<std::uint64_t>(indexCell) < static_cast<std::uint64_t>(size_)
                                 ? cells_[indexCell]
                                 : cells_[0];
    std::int64_t index = toInt(holder);
    std::int64_t arrayBase = path.base;
    // Arrays at 1 or above grow upward, the others downward.
    std::int64_t relative = arrayBase >= 1 ? arrayBase + index : arrayBase - index;
    cell = arrayBase < 0 ? base_ + relative : relative;
  } else {
    cell = path.base < 0 ? std::int64_t{base_} + path.base : path.base;
  }
  if (static_cast<std::uint64_t>(cell) < static_cast<std::uint64_t>(size_)) [[likely]] return &cells_[cell];
  return forWrite ? droppedWrite(cell) : &cells_[0];
}

// Kept out of the loop: only a faulty index gets here.
[[gnu::noinline, gnu::cold]] vm_value* vm_script::droppedWrite(std::int64_t cell) {
  WriteLog("vm_script: write to stack index %lld outside the stack dropped", static_cast<long long>(cell));
  scratch_ = cells_[0];
  return &scratch_;
}

// Kept out of the loop: the call ends with the VM error box. Unwound first,
// so whatever the box's return to the title does finds the thread idle.
[[gnu::noinline, gnu::cold]] vm_script::RunResult vm_script::abortCall(std::size_t depth, const char* what) {
  unwindTo(depth);
  ShowErrorBox("Script VM Error: %s\n", what);
  return RunResult::Aborted;
}

// Kept out of the loop: a check found the game stopping or the call's budget
// spent. A stop is no script error: the call ends without a box.
[[gnu::noinline, gnu::cold]] vm_script::RunResult vm_script::endWatchedCall(std::size_t depth,
                                                                           script::CallVerdict verdict) {
  std::string name = funcs_[static_cast<std::size_t>(frames_[depth].func)].name;
  if (verdict == script::CallVerdict::OverBudget) {
    std::string what = name + " ran past " + std::to_string(script::callInstructionBudget()) + " instructions";
    return abortCall(depth, what.c_str());
  }
  unwindTo(depth);
  if (verdict != script::CallVerdict::Stop) return RunResult::Aborted;
  WriteLog("vm_script::callFunc: %s ended: the game is stopping", name.c_str());
  return RunResult::Stopped;
}

vm_script::HostOutcome vm_script::callHost(vm_instr& instr) {
  argsRead_ = 0;
  readExtent_ = 0;
  hostReturned_ = false;
  hostFailed_ = false;
  script::HostCall& call = *reinterpret_cast<script::HostCall*>(instr.refs[0]);
  xHostAPIManager* registry = xHostAPIManager::getInstance();
  if (call.version != registry->version()) {
    call.func = registry->find(call.name);
    call.version = registry->version();
  }
  // The name stays set through the default result below, which also checks
  // the argument count.
  const std::string* outerHost = hostName_;
  hostName_ = &call.name;
  HostOutcome outcome = HostOutcome::Done;
  HostAPIFunc func = call.func;
  if (func == nullptr) {
    WriteLog("vm_script::callHostAPIFunc: Error calling host API function: %s", call.name.c_str());
  } else {
    // The function may unload this thread or reset its group (the thread
    // object itself lives until its call unwinds).
    std::uint32_t generation = generation_;
    func(index_, group_);
    if (generation != generation_) outcome = HostOutcome::Unloaded;
    else if (hostFailed_) outcome = HostOutcome::Failed;
  }
  if (outcome == HostOutcome::Done && !hostReturned_) returnFromHost(argsRead_, vm_value::makeInt(0));
  // Whatever the function read or declared, its arguments go with it.
  if (outcome != HostOutcome::Unloaded) dropHostArgs(hostArgBase_);
  hostName_ = outerHost;
  return outcome;
}

// Slept in slices: a stop request ends a long pause within one.
bool vm_script::pauseFor(std::int32_t ms) {
  constexpr std::uint64_t kSliceMillis = 50;
  if (ms <= 0) return true;
  std::uint64_t wake = engine::monotonicMillis() + static_cast<std::uint64_t>(ms);
  for (std::uint64_t now = engine::monotonicMillis(); now < wake; now = engine::monotonicMillis()) {
    if (engine::stopRequested()) return false;
    engine::sleepMillis(std::min(wake - now, kSliceMillis));
  }
  return true;
}

namespace {

// The cell of a plain ref: a frame cell (tag bit 0, added to the frame
// base's address) or an address of its own.
[[gnu::always_inline]] inline vm_value* plainCell(script::OperandRef ref, std::uintptr_t frame) {
  return reinterpret_cast<vm_value*>((ref & script::kFrameRef) != 0 ? frame - 1 + ref : ref);
}

// The run shapes' names in VELMORA_RUN_CODES.
constexpr script::RunHead kHeadN = script::RunHead::None, kHeadM = script::RunHead::Mov,
                          kHeadP = script::RunHead::Pop;
constexpr script::RunTail kTailN = script::RunTail::None, kTailM = script::RunTail::Mov,
                          kTailR = script::RunTail::MovRet, kTailP = script::RunTail::Push;

[[gnu::always_inline]] inline const script::OperandPath& pathOf(script::OperandRef ref) {
  return *reinterpret_cast<const script::OperandPath*>(ref & ~script::kPathRef);
}

}  // namespace

// The element index a cell holds.
[[gnu::always_inline]] inline std::intptr_t vm_script::indexIn(const vm_value& holder) {
  return holder.type == OP_TYPE_INT ? holder.intValue : toInt(holder);
}

// The cell [offset] bytes from cell 0, range-checked as an element's.
[[gnu::always_inline]] inline vm_value* vm_script::cellAt(std::uintptr_t offset, bool forWrite) {
  if (offset < static_cast<std::uintptr_t>(size_) * sizeof(vm_value)) [[likely]] {
    return reinterpret_cast<vm_value*>(reinterpret_cast<std::uintptr_t>(cells_) + offset);
  }
  std::int64_t cell = static_cast<std::intptr_t>(offset) / static_cast<std::intptr_t>(sizeof(vm_value));
  return forWrite ? droppedWrite(cell) : &cells_[0];
}

// Checked operands: array elements and cells that may lie outside the stack.
// Reads outside the stack read cell 0; writes go to a scratch cell and are
// dropped. The common element (its index in a plain cell) inline: the base
// cell moved by the index, kept in addresses until it is checked.
[[gnu::always_inline]] inline vm_value* vm_script::pathCell(const script::OperandPath& path, std::uintptr_t frame,
                                                            bool forWrite) {
  if (path.kind != script::OperandPath::Kind::Element) return checkedCell(path, forWrite);
  std::intptr_t index = indexIn(*plainCell(path.indexRef, frame));
  std::uintptr_t base = (path.baseRef & script::kFrameRef) != 0 ? frame - 1 + path.baseRef : path.baseRef;
  // Negated as unsigned: wraps instead of overflowing, and the range check sorts it out.
  std::uintptr_t magnitude = static_cast<std::uintptr_t>(index);
  std::uintptr_t step = (path.upward ? magnitude : 0 - magnitude) * sizeof(vm_value);
  return cellAt(base + step - reinterpret_cast<std::uintptr_t>(cells_), forWrite);
}

// An inline element (ElementRef): the cell [holder]'s index past the
// array's first cell, [base] bytes from cell 0; outside the stack as a
// path's.
[[gnu::always_inline]] inline vm_value* vm_script::elementCell(std::int64_t base, const vm_value& holder,
                                                               bool forWrite) {
  std::uintptr_t step = static_cast<std::uintptr_t>(indexIn(holder)) * sizeof(vm_value);
  return cellAt(static_cast<std::uintptr_t>(base) + step, forWrite);
}

// The dispatch loop. Over 60 lines because it is the one dispatch over all
// codes; slow paths live in the helpers above. Dispatch is threaded through
// a table of labels where the compiler has computed goto, a switch otherwise
// (and in sanitizer builds, so tests run both). The code and the stack stay
// where they are during a call (loads and releases wait for it to end), so
// their addresses are held in locals; the frame's address is refreshed
// whenever a frame changes or the host has run. Each instruction's work is
// one macro, so a fused code runs exactly what its instructions run alone.
// Every dispatch counts [steps] down, without a branch; jumps and calls,
// which every loop and every recursion pass, check the call when it has run
// out (call_watch.h; the loader makes every step back land on a conditional
// jump or run its jmp).
vm_script::RunResult vm_script::run(std::size_t depth) {
  vm_instr* const code = instrs_.data();
  vm_instr* pc = nullptr;
  std::int32_t interval = script::checkInterval();
  std::int32_t steps = interval;
  // An arithmetic run's D and its value so far (numberOf).
  vm_value* accCell = nullptr;
  std::uint64_t acc = 0;
  std::uintptr_t frame = reinterpret_cast<std::uintptr_t>(cells_ + base_);
#define SYNC_FRAME() (frame = reinterpret_cast<std::uintptr_t>(cells_ + base_))
#define REF(instr, k, forWrite)                                                              \
  (((instr)->refs[k] & script::kPathRef) != 0 ? pathCell(pathOf((instr)->refs[k]), frame, forWrite) \
                                              : plainCell((instr)->refs[k], frame))
#define READ_OF(instr, k) static_cast<const vm_value*>(REF(instr, k, false))
#define WRITE_OF(instr, k) REF(instr, k, true)
#define READ(k) READ_OF(pc, k)
#define WRITE(k) WRITE_OF(pc, k)
  // The work of single instructions, shared by their own codes and the fused ones.
#define DO_MOV(instr) WRITE_OF(instr, 0)->assign(*READ_OF(instr, 1))
// Pushes and pops on the top held in the local [top], which the handler
// read from top_ and writes back: a run of them reads no member the last
// one wrote.
#define PUSH_VALUE(value, top)                                 \
  do {                                                         \
    const vm_value* pushed = (value);                          \
    if ((top) < size_) {                                       \
      cells_[(top)++].assign(*pushed);                         \
    } else {                                                   \
      top_ = (top);                                            \
      push(*pushed); /* reports the overflow */                \
    }                                                          \
  } while (false)
#define DO_PUSH(instr, top) PUSH_VALUE(READ_OF(instr, 0), top)
#define DO_POP(instr, top)                                     \
  do {                                                         \
    vm_value* popped = WRITE_OF(instr, 0);                     \
    if ((top) >= 1) {                                          \
      /* a copy: the cell keeps its value for a later frame */ \
      popped->assign(cells_[--(top)]);                         \
    } else {                                                   \
      top_ = (top);                                            \
      vm_value v = pop(); /* reports the empty stack */        \
      popped->assign(v);                                       \
    }                                                          \
  } while (false)
// A push or pop alone, on the top held in [top] meanwhile.
#define ON_TOP(work)          \
  do {                        \
    std::int32_t top = top_;  \
    work;                     \
    top_ = top;               \
    NEXT();                   \
  } while (false)
#define DO_ARITH(instr) arith((instr)->op, *WRITE_OF(instr, 0), instr->operandCount > 1 ? READ_OF(instr, 1) : nullptr)
// Where a conditional jump goes, dispatched from two places: the jump is a
// real branch (the next instruction's loads start before the comparison is
// known) and each way keeps its own prediction.
#define TAKE_BRANCH(jump, taken) \
  do {                           \
    if (taken) {                 \
      pc = (jump)->target();     \
      DISPATCH();                \
    }                            \
    pc = (jump)->next;           \
    DISPATCH();                  \
  } while (false)
#define DO_BRANCH_AND_DISPATCH(instr)                                             \
  do {                                                                            \
    const vm_value* left = READ_OF(instr, 0);                                     \
    const vm_value* right = READ_OF(instr, 1);                                    \
    bool taken = (left->type | right->type) == OP_TYPE_INT                        \
                     ? intJumpTaken((instr)->op, left->intValue, right->intValue) \
                     : jumpTaken((instr)->op, *left, *right);                     \
    TAKE_BRANCH(instr, taken);                                                    \
  } while (false)
#define DO_RET()                              \
  do {                                        \
    const CallRecord& record = frames_[--frameCount_]; \
    top_ = record.topAfter;                   \
    base_ = record.savedBase;                 \
    std::int32_t returnIp = record.returnIp;  \
    if (returnIp < 0) { /* started by callFunc */ \
      ip_ = record.hostIp();                  \
      return RunResult::Returned;             \
    }                                         \
    pc = code + returnIp;                     \
    SYNC_FRAME();                             \
  } while (false)
// A call from [top] (top_, or the top a run of pushes has held in a
// register): the frame's check, its record and marker cells, as pushFrame.
#define DO_CALL(instr, top)                                                                          \
  do {                                                                                               \
    std::int64_t from = (top);                                                                       \
    script::OperandRef callee = (instr)->refs[0], frameShape = (instr)->refs[1];                     \
    std::int32_t func = static_cast<std::int32_t>(callee);                                           \
    std::int32_t returnIp = static_cast<std::int32_t>(frameShape);                                   \
    std::int64_t newTop = from + static_cast<std::int64_t>(frameShape >> 32) + 2;                    \
    if (newTop > size_ || frameCount_ >= frameLimit_) [[unlikely]] {                                 \
      top_ = static_cast<std::int32_t>(from);                                                        \
      ShowErrorBox("Script VM Error: %s\n", "Stack fulled");                                        \
      unwindTo(depth);                                                                               \
      return RunResult::Aborted;                                                                     \
    }                                                                                                \
    std::int32_t params = static_cast<std::int32_t>(callee >> 32);                                   \
    frames_[frameCount_++] =                                                                         \
        CallRecord{func, returnIp, base_, static_cast<std::int32_t>(std::max<std::int64_t>(0, from - params))}; \
    /* The return IP is the next index itself: it is kept in the frame's marker cell. */             \
    setMarker(cells_[from], OP_TYPE_NULL, returnIp);                                                 \
    setMarker(cells_[newTop - 1], OP_TYPE_NULL, func);                                               \
    top_ = base_ = static_cast<std::int32_t>(newTop);                                                \
    frame = reinterpret_cast<std::uintptr_t>(cells_ + newTop);                                       \
    pc = (instr)->target();                                                                          \
  } while (false)
#if defined(__GNUC__) && !defined(VELMORA_SWITCH_DISPATCH)
  static const void* const kLabels[] = {
#define OP(name, ...) &&L_##name,
#include "script/runtime/opcodes.def"
#undef OP
      &&L_END_OF_CODE, &&L_ARITH_RUN_N_F, &&L_ARITH_RUN_N_A, &&L_ARITH_RUN_M_FF, &&L_ARITH_RUN_M_FA, &&L_ARITH_RUN_M_AF,
      &&L_ARITH_RUN_M_AA, &&L_ARITH_RUN_P_F, &&L_ARITH_RUN_P_A,
#define VELMORA_RUN_LABEL(OP, HEAD, TAIL) &&L_RUN_##OP##_##HEAD##TAIL,
      VELMORA_RUN_CODES(VELMORA_RUN_LABEL)
#undef VELMORA_RUN_LABEL
#define VELMORA_RUN2_LABEL(OP1, OP2) &&L_RUN2_##OP1##_##OP2,
      VELMORA_RUN2_CODES(VELMORA_RUN2_LABEL)
#undef VELMORA_RUN2_LABEL
      &&L_PUSH_THEN_POP, &&L_PUSH2_THEN_POP2, &&L_PUSH_RUN, &&L_STEP_THEN_BRANCH,
      &&L_ADD_THEN_JE, &&L_ADD_THEN_JNE, &&L_ADD_THEN_JG, &&L_ADD_THEN_JL, &&L_ADD_THEN_JGE, &&L_ADD_THEN_JLE,
      &&L_MOV_THEN_RET, &&L_MOV_FF, &&L_MOV_FA, &&L_MOV_AF, &&L_MOV_AA,
      &&L_MOV_TO_EF, &&L_MOV_TO_EA, &&L_MOV_FROM_EF, &&L_MOV_FROM_EA, &&L_PUSH_EF_THEN_POP, &&L_PUSH_EA_THEN_POP,
      &&L_PUSH2_EF_THEN_POP2, &&L_PUSH2_EA_THEN_POP2, &&L_PUSH_EF, &&L_PUSH_EA,
      &&L_SUB_THEN_JE, &&L_SUB_THEN_JNE, &&L_SUB_THEN_JG, &&L_SUB_THEN_JL, &&L_SUB_THEN_JGE, &&L_SUB_THEN_JLE,
      &&L_ADD_FF, &&L_ADD_FA, &&L_ADD_AF, &&L_ADD_AA, &&L_SUB_FF, &&L_SUB_FA, &&L_SUB_AF, &&L_SUB_AA,
      &&L_MUL_FF, &&L_MUL_FA, &&L_MUL_AF, &&L_MUL_AA, &&L_PUSH_F, &&L_PUSH_A,
      &&L_PUSH1_CALL, &&L_PUSH2_CALL, &&L_PUSH3_CALL,
      &&L_ADD_LOOP_JE, &&L_ADD_LOOP_JNE, &&L_ADD_LOOP_JG, &&L_ADD_LOOP_JL, &&L_ADD_LOOP_JGE, &&L_ADD_LOOP_JLE,
      &&L_SUB_LOOP_JE, &&L_SUB_LOOP_JNE, &&L_SUB_LOOP_JG, &&L_SUB_LOOP_JL, &&L_SUB_LOOP_JGE, &&L_SUB_LOOP_JLE,
  };
  static_assert(std::size(kLabels) == static_cast<std::size_t>(Code::CODE_COUNT), "a label for every code");
  if (depth == kLabelsOf) {
    dispatchLabels_ = kLabels;
    return RunResult::Returned;
  }
  static const void* const kChainLabels[] = {
#define VELMORA_CHAIN_LABEL(ROLE, KIND) &&CHAIN_##ROLE##_##KIND,
      VELMORA_CHAIN_ROLES(VELMORA_CHAIN_LABEL)
#undef VELMORA_CHAIN_LABEL
  };
  static_assert(std::size(kChainLabels) == static_cast<std::size_t>(script::RunChain::COUNT));
#define CHAIN() goto* kChainLabels[static_cast<std::size_t>(pc->chain)]
#define CASE(name) L_##name:
#define DISPATCH()     \
  do {                 \
    --steps;           \
    goto* pc->handler; \
  } while (false)
#define RESUME() goto* pc->handler
#define DISPATCH_PLAIN() goto* kLabels[static_cast<std::size_t>(pc->op)]
  pc = code + ip_;
  DISPATCH();
#else
  if (depth == kLabelsOf) return RunResult::Returned;
#define CASE(name) case Code::name:
  pc = code + ip_;
  Code current = pc->code;
#define DISPATCH()      \
  do {                  \
    current = pc->code; \
    --steps;            \
    goto dispatch;      \
  } while (false)
#define RESUME()        \
  do {                  \
    current = pc->code; \
    goto dispatch;      \
  } while (false)
#define DISPATCH_PLAIN() \
  do {                   \
    current = pc->op;    \
    goto dispatch;       \
  } while (false)
#define CHAIN() goto chain
  goto dispatch;
chain:
  switch (pc->chain) {
#define VELMORA_CHAIN_CASE(ROLE, KIND) \
  case script::RunChain::ROLE##_##KIND: goto CHAIN_##ROLE##_##KIND;
    VELMORA_CHAIN_ROLES(VELMORA_CHAIN_CASE)
#undef VELMORA_CHAIN_CASE
    case script::RunChain::COUNT: break;
  }
  __builtin_unreachable();
dispatch:
  switch (current) {
#endif
#define NEXT()      \
  do {              \
    pc = pc->next;  \
    DISPATCH();     \
  } while (false)
  // At the start of every jump and call.
#define WATCH()                              \
  do {                                       \
    if (steps <= 0) [[unlikely]] goto check; \
  } while (false)

  CASE(MOV) DO_MOV(pc); NEXT();
  // A run's head: D's value to come in registers when D holds no text and
  // the first value is a number, otherwise the instructions one by one.
  // The loader fuses only operands without paths, and tells where each is:
  // a frame cell (F) or an address of its own (A).
#define CELL_F(ref) reinterpret_cast<vm_value*>(frame - 1 + (ref))
#define CELL_A(ref) reinterpret_cast<vm_value*>(ref)
#define CELL_X(offset) reinterpret_cast<vm_value*>(reinterpret_cast<std::uintptr_t>(cells_) + (offset))
#define VELMORA_ARITH_RUN(HEAD, D_KIND, A_KIND, NAME)                \
  CASE(NAME) {                                                       \
    constexpr script::RunHead head = kHead##HEAD;                    \
    accCell = CELL_##D_KIND(pc->refs[0]);                            \
    const vm_value* first = accCell;                                 \
    if (head == script::RunHead::Mov) {                              \
      first = CELL_##A_KIND(pc->refs[1]);                            \
    } else if (head == script::RunHead::Pop) {                       \
      if (top_ < 1) DISPATCH_PLAIN(); /* the pop reports it */       \
      first = &cells_[top_ - 1];                                     \
    }                                                                \
    if (accCell->type == OP_TYPE_STRING || !isNumber(*first)) DISPATCH_PLAIN(); \
    acc = wordOf(numberIn(*first));                                  \
    if (head == script::RunHead::Pop) --top_;                        \
    if (head != script::RunHead::None) ++pc;                         \
    CHAIN();                                                         \
  }
  VELMORA_ARITH_RUN(N, F, F, ARITH_RUN_N_F)
  VELMORA_ARITH_RUN(N, A, F, ARITH_RUN_N_A)
  VELMORA_ARITH_RUN(M, F, F, ARITH_RUN_M_FF)
  VELMORA_ARITH_RUN(M, F, A, ARITH_RUN_M_FA)
  VELMORA_ARITH_RUN(M, A, F, ARITH_RUN_M_AF)
  VELMORA_ARITH_RUN(M, A, A, ARITH_RUN_M_AA)
  VELMORA_ARITH_RUN(P, F, F, ARITH_RUN_P_F)
  VELMORA_ARITH_RUN(P, A, F, ARITH_RUN_P_A)
#undef VELMORA_ARITH_RUN
  // A run's operations on D's value in registers, each with its own
  // dispatch to the next; where one cannot go on so (an operand no number,
  // a mod by 0), D takes the value so far and the rest run one by one.
#define VELMORA_CHAIN_STEP(OP, END, KIND, LAST)                                \
  CHAIN_##OP##END##_##KIND : {                                                 \
    const vm_value* s = CELL_##KIND(pc->refs[1]);                              \
    Number v = numberOf(acc);                                                  \
    if (s == accCell) {                                                        \
      if (!runStep(Code::OP, v, v)) goto chain_unfused;                        \
    } else if (!isNumber(*s) || !runStep(Code::OP, v, numberIn(*s))) {         \
      goto chain_unfused;                                                      \
    }                                                                          \
    acc = wordOf(v);                                                           \
    if (LAST) {                                                                \
      storeNumber(*accCell, v);                                                \
      NEXT();                                                                  \
    }                                                                          \
    ++pc;                                                                      \
    CHAIN();                                                                   \
  }
#define VELMORA_CHAIN_STEPS_OF(OP) \
  VELMORA_CHAIN_STEP(OP, , F, false) VELMORA_CHAIN_STEP(OP, , A, false) \
  VELMORA_CHAIN_STEP(OP, _END, F, true) VELMORA_CHAIN_STEP(OP, _END, A, true)
  VELMORA_CHAIN_STEPS_OF(ADD)
  VELMORA_CHAIN_STEPS_OF(SUB)
  VELMORA_CHAIN_STEPS_OF(MUL)
  VELMORA_CHAIN_STEPS_OF(DIV)
  VELMORA_CHAIN_STEPS_OF(MOD)
#undef VELMORA_CHAIN_STEPS_OF
#undef VELMORA_CHAIN_STEP
chain_unfused:
  storeNumber(*accCell, numberOf(acc));
  DISPATCH_PLAIN();
  // The tails: "mov X, D" stored from the same value, unless X holds a text,
  // which the mov alone releases; "push D" as push copies it.
#define VELMORA_CHAIN_MOV(ROLE, KIND, RET)        \
  CHAIN_##ROLE##_##KIND : {                       \
    storeNumber(*accCell, numberOf(acc));         \
    vm_value* x = CELL_##KIND(pc->refs[0]);       \
    if (x->type == OP_TYPE_STRING) DISPATCH();    \
    storeNumber(*x, numberOf(acc));               \
    if (!(RET)) NEXT();                           \
    DO_RET();                                     \
    DISPATCH();                                   \
  }
  VELMORA_CHAIN_MOV(MOV, F, false)
  VELMORA_CHAIN_MOV(MOV, A, false)
  VELMORA_CHAIN_MOV(MOV_RET, F, true)
  VELMORA_CHAIN_MOV(MOV_RET, A, true)
#undef VELMORA_CHAIN_MOV
CHAIN_PUSH_A: {
    storeNumber(*accCell, numberOf(acc));
    if (top_ >= size_ || cells_[top_].type == OP_TYPE_STRING) DISPATCH();
    vm_value& cell = cells_[top_++];
    storeNumber(cell, numberOf(acc));
    NEXT();
  }
  // The single-operation runs, a handler for each shape (VELMORA_RUN_CODES).
  // Where an operand is no number, or D or X holds a text, the instructions
  // left run one by one.
#define VELMORA_RUN(OP, HEAD, TAIL)                                              \
  CASE(RUN_##OP##_##HEAD##TAIL) {                                                \
    constexpr script::RunHead head = kHead##HEAD;                                \
    constexpr script::RunTail tail = kTail##TAIL;                                \
    vm_value* d = plainCell(pc->refs[0], frame);                                 \
    const vm_value* a = d;                                                       \
    vm_instr* at = pc;                                                           \
    if (head == script::RunHead::Mov) {                                          \
      a = plainCell(pc->refs[1], frame);                                         \
      at = pc + 1;                                                               \
    } else if (head == script::RunHead::Pop) {                                   \
      if (top_ < 1) DISPATCH_PLAIN();                                            \
      a = &cells_[top_ - 1];                                                     \
      at = pc + 1;                                                               \
    }                                                                            \
    const vm_value* b = plainCell(at->refs[1], frame);                           \
    if (b == d) b = a; /* reads D as the head left it */                         \
    Number r;                                                                    \
    if (d->type == OP_TYPE_STRING || !runOnce<Code::OP>(*a, *b, r)) DISPATCH_PLAIN(); \
    if (head == script::RunHead::Pop) --top_;                                    \
    d->type = r.type;                                                            \
    d->intValue = r.bits;                                                        \
    if (tail == script::RunTail::None) {                                         \
      pc = at->next;                                                             \
      DISPATCH();                                                                \
    }                                                                            \
    pc = at + 1;                                                                 \
    if (tail == script::RunTail::Push) {                                         \
      if (top_ >= size_ || cells_[top_].type == OP_TYPE_STRING) DISPATCH();      \
      vm_value& cell = cells_[top_++];                                           \
      storeNumber(cell, r); /* popped as one word */                             \
      NEXT();                                                                    \
    }                                                                            \
    vm_value* x = plainCell(pc->refs[0], frame);                                 \
    if (x->type == OP_TYPE_STRING) DISPATCH();                                   \
    if (tail == script::RunTail::MovRet) {                                       \
      storeNumber(*x, r); /* the caller pushes or moves it as one word */        \
      DO_RET();                                                                  \
      DISPATCH();                                                                \
    }                                                                            \
    x->type = r.type;                                                            \
    x->intValue = r.bits;                                                        \
    NEXT();                                                                      \
  }
  VELMORA_RUN_CODES(VELMORA_RUN)
#undef VELMORA_RUN
  // Two operations between a mov and a mov, in registers; as the
  // single-operation runs, the instructions one by one where an operand is
  // no number, D or X holds a text, or a mod is by 0.
#define VELMORA_RUN2(OP1, OP2)                                                   \
  CASE(RUN2_##OP1##_##OP2) {                                                     \
    vm_value* d = plainCell(pc->refs[0], frame);                                 \
    const vm_value* a = plainCell(pc->refs[1], frame);                           \
    const vm_value* b = plainCell(pc[1].refs[1], frame);                         \
    const vm_value* c = plainCell(pc[2].refs[1], frame);                         \
    if (d->type == OP_TYPE_STRING || !isNumber(*a)) DISPATCH_PLAIN();            \
    Number v = numberIn(*a);                                                     \
    if (b != d && !isNumber(*b)) DISPATCH_PLAIN();                               \
    if (!runStep(Code::OP1, v, b == d ? v : numberIn(*b))) DISPATCH_PLAIN();     \
    if (c != d && !isNumber(*c)) DISPATCH_PLAIN();                               \
    if (!runStep(Code::OP2, v, c == d ? v : numberIn(*c))) DISPATCH_PLAIN();     \
    storeNumber(*d, v);                                                          \
    pc += 3;                                                                     \
    vm_value* x = plainCell(pc->refs[0], frame);                                 \
    if (x->type == OP_TYPE_STRING) DISPATCH();                                   \
    storeNumber(*x, v);                                                          \
    NEXT();                                                                      \
  }
  VELMORA_RUN2_CODES(VELMORA_RUN2)
#undef VELMORA_RUN2
  // The check at the first jump or call once [interval] dispatches have run:
  // the game's stop request and the call's budget. The jump or call then
  // starts again.
check: {
    script::CallVerdict verdict = script::checkCall(interval - steps);
    if (verdict != script::CallVerdict::Go) [[unlikely]] return endWatchedCall(depth, verdict);
    steps = interval = script::checkInterval();
    RESUME();
  }
  CASE(PUSH_THEN_POP) {
    std::int32_t top = top_;
    DO_PUSH(pc, top);
    if (pc->withMov) {
      ++pc;
      DO_MOV(pc);
    }
    ++pc;
    DO_POP(pc, top);
    top_ = top;
    NEXT();
  }
  CASE(PUSH2_THEN_POP2) {
    std::int32_t top = top_;
    DO_PUSH(pc, top);
    DO_PUSH(pc + 1, top);
    DO_POP(pc + 2, top);
    pc += 3;
    DO_POP(pc, top);
    top_ = top;
    NEXT();
  }
  CASE(PUSH_RUN) {
    WATCH();
    // The top in a register for the pushes and the call.
    vm_instr* last = pc + pc->runLength - 1;
    std::int32_t top = top_;
    for (vm_instr* at = pc;; ++at) {
      DO_PUSH(at, top);
      if (at == last) break;
    }
    top_ = top;
    if (!pc->withMov) {
      pc = last;
      NEXT();
    }
    DO_CALL(last + 1, top);
    DISPATCH();
  }
  CASE(STEP_THEN_BRANCH) {
    WATCH();
    DO_ARITH(pc);
    vm_instr* jump = pc->next;
    DO_BRANCH_AND_DISPATCH(jump);
  }
  // LOOP: D is a frame cell and the jump's left operand. D is compared as
  // read back from its cell: measured faster than comparing the sum held in
  // a register, which the next instruction then waits on.
#define VELMORA_STEP_THEN(OP, FORM, JUMP, INT_TEST)                          \
  CASE(OP##_##FORM##_##JUMP) {                                               \
    constexpr bool loop = std::string_view(#FORM) == "LOOP";                 \
    WATCH();                                                                 \
    vm_value* d = loop ? CELL_F(pc->refs[0]) : plainCell(pc->refs[0], frame); \
    const vm_value* s = plainCell(pc->refs[1], frame);                       \
    vm_instr* jump = pc->next;                                               \
    const vm_value* left = loop ? d : plainCell(jump->refs[0], frame);       \
    const vm_value* right = plainCell(jump->refs[1], frame);                 \
    if ((d->type | s->type) != OP_TYPE_INT) DISPATCH_PLAIN();                \
    std::int32_t sum = Code::OP == Code::ADD ? wrapAdd(d->intValue, s->intValue) \
                                             : wrapSub(d->intValue, s->intValue); \
    storeNumber(*d, Number::ofInt(sum)); /* pushed as one word */            \
    if ((left->type | right->type) != OP_TYPE_INT) {                         \
      pc = jump;                                                             \
      DISPATCH();                                                            \
    }                                                                        \
    __asm__ volatile("" ::: "memory"); /* read D back */                     \
    TAKE_BRANCH(jump, left->intValue INT_TEST right->intValue);              \
  }
#define VELMORA_STEPS_THEN(OP, FORM)                                                         \
  VELMORA_STEP_THEN(OP, FORM, JE, ==) VELMORA_STEP_THEN(OP, FORM, JNE, !=)                    \
  VELMORA_STEP_THEN(OP, FORM, JG, >) VELMORA_STEP_THEN(OP, FORM, JL, <)                      \
  VELMORA_STEP_THEN(OP, FORM, JGE, >=) VELMORA_STEP_THEN(OP, FORM, JLE, <=)
  VELMORA_STEPS_THEN(ADD, THEN)
  VELMORA_STEPS_THEN(SUB, THEN)
  VELMORA_STEPS_THEN(ADD, LOOP)
  VELMORA_STEPS_THEN(SUB, LOOP)
#undef VELMORA_STEPS_THEN
#undef VELMORA_STEP_THEN
  CASE(MOV_THEN_RET) DO_MOV(pc); DO_RET(); DISPATCH();
  CASE(MOV_FF) CELL_F(pc->refs[0])->assign(*CELL_F(pc->refs[1])); NEXT();
  CASE(MOV_FA) CELL_F(pc->refs[0])->assign(*CELL_A(pc->refs[1])); NEXT();
  CASE(MOV_AF) CELL_A(pc->refs[0])->assign(*CELL_F(pc->refs[1])); NEXT();
  CASE(MOV_AA) CELL_A(pc->refs[0])->assign(*CELL_A(pc->refs[1])); NEXT();
  // Inline elements: the index cell, then the element, range-checked as a
  // path's (ELEMENT is a macro so each kind's cell is computed in place).
#define ELEMENT(instr, KIND, forWrite) \
  elementCell(static_cast<std::int64_t>((instr)->refs[2]) >> 32, *CELL_##KIND(static_cast<std::int32_t>((instr)->refs[2])), forWrite)
  CASE(MOV_TO_EF) ELEMENT(pc, F, true)->assign(*plainCell(pc->refs[1], frame)); NEXT();
  CASE(MOV_TO_EA) ELEMENT(pc, X, true)->assign(*plainCell(pc->refs[1], frame)); NEXT();
  CASE(MOV_FROM_EF) plainCell(pc->refs[0], frame)->assign(*ELEMENT(pc, F, false)); NEXT();
  CASE(MOV_FROM_EA) plainCell(pc->refs[0], frame)->assign(*ELEMENT(pc, X, false)); NEXT();
#define VELMORA_ELEMENT_PUSHES(NAME, KIND)                      \
  CASE(PUSH_##NAME) ON_TOP(PUSH_VALUE(ELEMENT(pc, KIND, false), top)); \
  CASE(PUSH_##NAME##_THEN_POP) {                                \
    std::int32_t top = top_;                                    \
    PUSH_VALUE(ELEMENT(pc, KIND, false), top);                  \
    if (pc->withMov) {                                          \
      ++pc;                                                     \
      DO_MOV(pc);                                               \
    }                                                           \
    ++pc;                                                       \
    DO_POP(pc, top);                                            \
    top_ = top;                                                 \
    NEXT();                                                     \
  }                                                             \
  CASE(PUSH2_##NAME##_THEN_POP2) {                              \
    std::int32_t top = top_;                                    \
    DO_PUSH(pc, top);                                           \
    PUSH_VALUE(ELEMENT(pc + 1, KIND, false), top);              \
    DO_POP(pc + 2, top);                                        \
    pc += 3;                                                    \
    DO_POP(pc, top);                                            \
    top_ = top;                                                 \
    NEXT();                                                     \
  }
  VELMORA_ELEMENT_PUSHES(EF, F)
  VELMORA_ELEMENT_PUSHES(EA, X)
#undef VELMORA_ELEMENT_PUSHES
#undef ELEMENT
#define VELMORA_PLAIN_ARITH(OP, D, S, INT_OP, FLOAT_OP)                  \
  CASE(OP##_##D##S) {                                                    \
    vm_value* d = CELL_##D(pc->refs[0]);                                 \
    const vm_value* s = CELL_##S(pc->refs[1]);                           \
    if ((d->type | s->type) == OP_TYPE_INT) d->intValue = INT_OP(d->intValue, s->intValue); \
    else mixedArith(*d, *s, INT_OP, FLOAT_OP);                           \
    NEXT();                                                              \
  }
#define VELMORA_PLAIN_ARITHS(OP, INT_OP, FLOAT_OP)   \
  VELMORA_PLAIN_ARITH(OP, F, F, INT_OP, FLOAT_OP)    \
  VELMORA_PLAIN_ARITH(OP, F, A, INT_OP, FLOAT_OP)    \
  VELMORA_PLAIN_ARITH(OP, A, F, INT_OP, FLOAT_OP)    \
  VELMORA_PLAIN_ARITH(OP, A, A, INT_OP, FLOAT_OP)
  VELMORA_PLAIN_ARITHS(ADD, wrapAdd, [](float a, float b) { return a + b; })
  VELMORA_PLAIN_ARITHS(SUB, wrapSub, [](float a, float b) { return a - b; })
  VELMORA_PLAIN_ARITHS(MUL, wrapMul, [](float a, float b) { return a * b; })
#undef VELMORA_PLAIN_ARITHS
#undef VELMORA_PLAIN_ARITH
  CASE(ADD) mixedArith(*WRITE(0), *READ(1), wrapAdd, [](float a, float b) { return a + b; }); NEXT();
  CASE(SUB) mixedArith(*WRITE(0), *READ(1), wrapSub, [](float a, float b) { return a - b; }); NEXT();
  CASE(MUL) mixedArith(*WRITE(0), *READ(1), wrapMul, [](float a, float b) { return a * b; }); NEXT();
  CASE(DIV) doDiv(*WRITE(0), *READ(1)); NEXT();
  CASE(MOD) doMod(*WRITE(0), *READ(1)); NEXT();
  CASE(EXP) doExp(*WRITE(0), *READ(1)); NEXT();
  CASE(NEG) {
    vm_value* d = WRITE(0);
    if (d->type == OP_TYPE_INT) d->intValue = wrapSub(0, d->intValue);
    else if (d->type == OP_TYPE_FLOAT) d->floatValue = -d->floatValue;
    NEXT();
  }
  CASE(INC) step(*WRITE(0), 1); NEXT();
  CASE(DEC) step(*WRITE(0), -1); NEXT();
  CASE(AND) CASE(OR) CASE(XOR) CASE(SHL) CASE(SHR) bitwise(pc->op, *WRITE(0), toInt(*READ(1))); NEXT();
  CASE(NOT) {
    vm_value* d = WRITE(0);
    if (d->type == OP_TYPE_INT) d->intValue = ~d->intValue;
    NEXT();
  }
  CASE(CONCAT) {
    if (!doConcat(*WRITE(0), *READ(1))) [[unlikely]] return abortCall(depth, script::kStringTooLong);
    NEXT();
  }
  CASE(GETCHAR) doGetChar(*WRITE(0), *READ(1), *READ(2)); NEXT();
  CASE(SETCHAR) doSetChar(*WRITE(0), *READ(1), *READ(2)); NEXT();
  CASE(JMP) WATCH(); pc = pc->target(); DISPATCH();
#define VELMORA_JUMP(OPNAME, INT_TEST)                                                 \
  CASE(OPNAME) {                                                                       \
    WATCH();                                                                           \
    const vm_value* a = READ(0);                                                       \
    const vm_value* b = READ(1);                                                       \
    bool taken = (a->type | b->type) == OP_TYPE_INT ? a->intValue INT_TEST b->intValue \
                                                    : jumpTaken(Code::OPNAME, *a, *b); \
    TAKE_BRANCH(pc, taken);                                                            \
  }
  // Integer against integer, the common loop test, is decided inline.
  VELMORA_JUMP(JE, ==)
  VELMORA_JUMP(JNE, !=)
  VELMORA_JUMP(JG, >)
  VELMORA_JUMP(JL, <)
  VELMORA_JUMP(JGE, >=)
  VELMORA_JUMP(JLE, <=)
#undef VELMORA_JUMP
  CASE(PUSH) ON_TOP(DO_PUSH(pc, top));
  CASE(PUSH_F) ON_TOP(PUSH_VALUE(CELL_F(pc->refs[0]), top));
  CASE(PUSH_A) ON_TOP(PUSH_VALUE(CELL_A(pc->refs[0]), top));
  CASE(POP) ON_TOP(DO_POP(pc, top));
#define VELMORA_PUSHES_THEN_CALL(N)                                      \
  CASE(PUSH##N##_CALL) {                                                 \
    WATCH();                                                             \
    std::int32_t top = top_;                                             \
    for (int k = 0; k < (N); ++k) PUSH_VALUE(plainCell(pc[k].refs[0], frame), top); \
    top_ = top;                                                          \
    DO_CALL(pc + (N), top);                                              \
    DISPATCH();                                                          \
  }
  VELMORA_PUSHES_THEN_CALL(1)
  VELMORA_PUSHES_THEN_CALL(2)
  VELMORA_PUSHES_THEN_CALL(3)
#undef VELMORA_PUSHES_THEN_CALL
  CASE(CALL) WATCH(); DO_CALL(pc, top_); DISPATCH();
  CASE(RET) DO_RET(); DISPATCH();
  CASE(CALLHOST) {
    ip_ = static_cast<std::int32_t>(pc - code);
    HostOutcome outcome = callHost(*pc);
    if (outcome != HostOutcome::Done) [[unlikely]] {
      if (outcome == HostOutcome::Unloaded) return RunResult::Unloaded;
      unwindTo(depth);  // the host function has shown the error
      return RunResult::Aborted;
    }
    if (script::watchedCallEnding()) [[unlikely]] steps = 0;  // a call the host made was ended
    SYNC_FRAME();
    NEXT();
  }
  CASE(PAUSE) {
    ip_ = static_cast<std::int32_t>(pc - code);
    if (!pauseFor(toInt(*READ(0)))) [[unlikely]] return endWatchedCall(depth, script::CallVerdict::Stop);
    NEXT();
  }
  CASE(EXIT) {
    unwindTo(depth);
    ip_ = -1;
    return RunResult::Exited;
  }
  CASE(PRINT) WriteLog("%s", READ(0)->asText().c_str()); NEXT();
  CASE(SIN) CASE(COS) CASE(TAN) CASE(LN) CASE(LG) CASE(EXPL) CASE(REC) CASE(SH) CASE(CH) CASE(TH) CASE(SQRT) {
    vm_value* d = WRITE(0);
    d->setFloat(mathFunction(pc->op, toFloat(*READ(1))));
    NEXT();
  }
  CASE(PUSHHPARAM) {
    if (hostArgs_.size() - hostArgBase_ >= script::kMaxPendingHostArgs) [[unlikely]] {
      return abortCall(depth, script::kTooManyHostArgs);
    }
    hostArgs_.push_back(*READ(0));
    NEXT();
  }
  CASE(RANDOM_INT) {
    vm_value* d = WRITE(0);
    std::int32_t lo = toInt(*READ(1)), hi = toInt(*READ(2));
    d->setInt(hge_ != nullptr ? hge_->Random_Int(lo, hi) : lo);
    NEXT();
  }
  CASE(RANDOM_FLOAT) {
    vm_value* d = WRITE(0);
    float lo = toFloat(*READ(1)), hi = toFloat(*READ(2));
    d->setFloat(hge_ != nullptr ? hge_->Random_Float(lo, hi) : lo);
    NEXT();
  }
  CASE(PUSHPARAM) CASE(PARAM) NEXT();  // no-ops (the loader made every other number PARAM)
  CASE(END_OF_CODE) {
    WriteLog("vm_script::callFunc: instruction index %d outside the code, call ended",
             static_cast<int>(pc - code));
    unwindTo(depth);
    return RunResult::Aborted;
  }
#if !(defined(__GNUC__) && !defined(VELMORA_SWITCH_DISPATCH))
    case Code::CODE_COUNT: break;
  }
#endif
  // Every code ends in a dispatch or a return.
  __builtin_unreachable();
#undef SYNC_FRAME
#undef REF
#undef READ_OF
#undef WRITE_OF
#undef READ
#undef WRITE
#undef DO_MOV
#undef PUSH_VALUE
#undef DO_PUSH
#undef DO_POP
#undef DO_ARITH
#undef ON_TOP
#undef DO_BRANCH_AND_DISPATCH
#undef TAKE_BRANCH
#undef DO_RET
#undef DO_CALL
#undef CASE
#undef DISPATCH
#undef RESUME
#undef WATCH
#undef DISPATCH_PLAIN
#undef NEXT
#undef CHAIN
#undef CELL_F
#undef CELL_A
#undef CELL_X
}
