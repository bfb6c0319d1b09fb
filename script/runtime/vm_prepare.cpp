// Load-time preparation of a thread's code for the interpreter: operand refs, jump targets, fused pairs.
#include <algorithm>
#include <span>
#include <unordered_map>

#include "script/runtime/number_text.h"
#include "script/runtime/opcodes.h"
#include "script/runtime/vm_script.h"

using script::Code;
using script::OperandPath;
using script::OperandRef;

namespace {

bool gFuse = true;

// The deepest frame cell the interpreter reaches without a range check; a
// deeper operand (only a hand-made file has one) takes the checked path.
constexpr std::int32_t kMaxFramePadding = 4096;

// What a value read of an operand that names no value (never in a verified
// file) reads.
const vm_value kNoValue{};

bool isPath(OperandRef ref) { return (ref & script::kPathRef) != 0; }

// 1 for a plain ref to an address of its own, 0 for a frame cell: the kind
// part of the specialised codes' numbers.
int absolute(OperandRef ref) { return (ref & script::kFrameRef) != 0 ? 0 : 1; }

bool isConditionalJump(const vm_instr& instr) {
  return instr.op == Code::JE || instr.op == Code::JNE || instr.op == Code::JG || instr.op == Code::JL ||
         instr.op == Code::JGE || instr.op == Code::JLE;
}

bool isRunArith(Code op) {
  return op == Code::ADD || op == Code::SUB || op == Code::MUL || op == Code::DIV || op == Code::MOD;
}

// A run's shape: what comes before its arithmetic, how many arithmetic
// instructions, what comes after.
struct Run {
  script::RunHead head = script::RunHead::None;
  int length = 0;
  script::RunTail tail = script::RunTail::None;
};

// A run of arithmetic on one destination, the shape of every binary
// expression: [mov D, A; or pop D;] then arithmetic on D, [then mov X, D or
// push D]. Computed in registers, so every operand must be plain (no path);
// plain operands name the same cell exactly when their refs are equal (a
// constant is never a destination). A length of 0 when there is no run of
// two instructions or more.
Run arithRun(const vm_instr* at, const vm_instr* end) {
  Run run;
  if (isPath(at->refs[0])) return {};
  if (at->op == Code::MOV) {
    if (isPath(at->refs[1])) return {};
    run.head = script::RunHead::Mov;
  } else if (at->op == Code::POP) {
    run.head = script::RunHead::Pop;
  } else if (!isRunArith(at->op) || isPath(at->refs[1])) {
    return {};
  }
  const OperandRef d = at->refs[0];
  const vm_instr* next = run.head == script::RunHead::None ? at : at + 1;
  for (; next < end && run.length < 255 && isRunArith(next->op) && !isPath(next->refs[1]) && next->refs[0] == d;
       ++next) {
    ++run.length;
  }
  if (next < end && next->op == Code::MOV && !isPath(next->refs[0]) && next->refs[1] == d) {
    run.tail = next->next->op == Code::RET ? script::RunTail::MovRet : script::RunTail::Mov;
  } else if (next < end && next->op == Code::PUSH && next->refs[0] == d) {
    run.tail = script::RunTail::Push;
  }
  int covered = run.length + (run.head != script::RunHead::None ? 1 : 0) + (run.tail != script::RunTail::None ? 1 : 0);
  if (run.length < 1 || covered < 2) return {};
  return run;
}

// An element operand as an inline ElementRef, when its array grows upward
// from a global cell and both offsets fit; 0 otherwise (an array's first
// cell is never cell 0).
script::ElementRef inlineElement(OperandRef ref, const vm_value* cells) {
  if (!isPath(ref)) return 0;
  const OperandPath& path = *reinterpret_cast<const OperandPath*>(ref & ~script::kPathRef);
  if (path.kind != OperandPath::Kind::Element || !path.upward) return 0;
  auto offset = [&](OperandRef at) {
    return static_cast<std::int64_t>(at - reinterpret_cast<OperandRef>(cells));
  };
  std::int64_t base = offset(path.baseRef);
  std::int64_t index = (path.indexRef & script::kFrameRef) != 0
                           ? static_cast<std::int64_t>(static_cast<std::intptr_t>(path.indexRef))
                           : offset(path.indexRef);
  auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  if (!fits(base) || !fits(index)) return 0;
  return std::uint64_t{static_cast<std::uint32_t>(base)} << 32 | static_cast<std::uint32_t>(index);
}

// A push, or a mov with one path operand, keeps its element inline in
// refs[2], which neither uses otherwise (0: none).
void inlineElements(vm_instr& instr, const vm_value* cells) {
  if (instr.op == Code::PUSH) {
    instr.refs[2] = inlineElement(instr.refs[0], cells);
  } else if (instr.op == Code::MOV) {
    bool one = isPath(instr.refs[0]) != isPath(instr.refs[1]);
    instr.refs[2] = one ? inlineElement(isPath(instr.refs[0]) ? instr.refs[0] : instr.refs[1], cells) : 0;
  }
}

// For the inline element of a mov or push, where its index cell lies (0 a
// frame cell, 1 an address of its own); -1 when it has none.
int elementKind(const vm_instr& instr) {
  if (instr.refs[2] == 0) return -1;
  return (instr.refs[2] & script::kFrameRef) != 0 ? 0 : 1;
}

// The fused code for the run starting at [at] ([end] is the end marker), or
// the instruction's own. The compiler's shapes: binary expressions and the
// stores of their results, element reads through the stack, loop steps
// before the loop's test, and returns of a value.
Code fusedCode(vm_instr* at, vm_instr* end) {
  auto is = [&](std::ptrdiff_t k, Code op) { return at + k < end && at[k].op == op; };
  if (Run run = arithRun(at, end); run.length > 0) {
    int length = run.length;
    if (length == 1) {
      int op = -1;
      switch (at[run.head == script::RunHead::None ? 0 : 1].op) {
        case Code::ADD: op = 0; break;
        case Code::SUB: op = 1; break;
        case Code::MUL: op = 2; break;
        case Code::DIV: op = 3; break;
        default: break;
      }
      // Laid out as VELMORA_RUN_CODES lists them: by operation, head, tail.
      if (op >= 0) {
        return static_cast<Code>(static_cast<int>(Code::RUN_ADD_NN) + op * 12 + static_cast<int>(run.head) * 4 +
                                 static_cast<int>(run.tail));
      }
    }
    if (length == 2 && run.head == script::RunHead::Mov && run.tail == script::RunTail::Mov) {
      int first = static_cast<int>(at[1].op) - static_cast<int>(Code::ADD);  // add sub mul div mod
      int second = static_cast<int>(at[2].op) - static_cast<int>(Code::ADD);
      return static_cast<Code>(static_cast<int>(Code::RUN2_ADD_ADD) + first * 5 + second);
    }
    // A run that starts inside this one (a jump's target) has the same D
    // and gives its instructions the same roles, or, past the length cap, a
    // later end: the first role given stands, as each is right on its own.
    auto give = [](vm_instr& instr, script::RunChain role) {
      if (instr.chain == script::RunChain::COUNT) instr.chain = role;
    };
    bool tail = run.tail != script::RunTail::None;
    vm_instr* step = at + (run.head == script::RunHead::None ? 0 : 1);
    for (int k = 0; k < length; ++k, ++step) {
      int op = static_cast<int>(step->op) - static_cast<int>(Code::ADD);  // add sub mul div mod
      int end = k + 1 == length && !tail ? 2 : 0;
      give(*step, static_cast<script::RunChain>(op * 4 + end + absolute(step->refs[1])));
    }
    if (run.tail == script::RunTail::Push) {
      give(*step, script::RunChain::PUSH_A);
    } else if (tail) {
      auto mov = run.tail == script::RunTail::MovRet ? script::RunChain::MOV_RET_F : script::RunChain::MOV_F;
      give(*step, static_cast<script::RunChain>(static_cast<int>(mov) + absolute(step->refs[0])));
    }
    int d = absolute(at->refs[0]);
    switch (run.head) {
      case script::RunHead::Mov:
        return static_cast<Code>(static_cast<int>(Code::ARITH_RUN_M_FF) + d * 2 + absolute(at->refs[1]));
      case script::RunHead::Pop: return static_cast<Code>(static_cast<int>(Code::ARITH_RUN_P_F) + d);
      default: return static_cast<Code>(static_cast<int>(Code::ARITH_RUN_N_F) + d);
    }
  }
  switch (at->op) {
    case Code::MOV:
      if (is(1, Code::RET)) return Code::MOV_THEN_RET;
      if (!isPath(at->refs[0]) && !isPath(at->refs[1])) {
        return static_cast<Code>(static_cast<int>(Code::MOV_FF) + absolute(at->refs[0]) * 2 + absolute(at->refs[1]));
      }
      if (int kind = elementKind(*at); kind >= 0) {
        return static_cast<Code>(static_cast<int>(isPath(at->refs[0]) ? Code::MOV_TO_EF : Code::MOV_FROM_EF) + kind);
      }
      break;
    case Code::PUSH:
      if (is(1, Code::PUSH) && is(2, Code::POP) && is(3, Code::POP)) {
        int kind = elementKind(at[1]);
        if (kind < 0) return Code::PUSH2_THEN_POP2;
        return static_cast<Code>(static_cast<int>(Code::PUSH2_EF_THEN_POP2) + kind);
      }
      if (is(1, Code::POP) || (is(1, Code::MOV) && is(2, Code::POP))) {
        at->withMov = is(1, Code::MOV);
        int kind = elementKind(*at);
        if (kind < 0) return Code::PUSH_THEN_POP;
        return static_cast<Code>(static_cast<int>(Code::PUSH_EF_THEN_POP) + kind);
      }
      {
        int pushes = 1;
        while (pushes < 255 && is(pushes, Code::PUSH)) ++pushes;
        at->withMov = is(pushes, Code::CALL);
        bool plain = std::all_of(at, at + pushes, [](const vm_instr& push) { return !isPath(push.refs[0]); });
        if (at->withMov && plain && pushes <= 3) {
          return static_cast<Code>(static_cast<int>(Code::PUSH1_CALL) + pushes - 1);
        }
        if (pushes >= 2 || at->withMov) {
          at->runLength = static_cast<std::uint8_t>(pushes);
          return Code::PUSH_RUN;
        }
        at->withMov = false;
      }
      if (int kind = elementKind(*at); kind >= 0) return static_cast<Code>(static_cast<int>(Code::PUSH_EF) + kind);
      if (!isPath(at->refs[0])) return static_cast<Code>(static_cast<int>(Code::PUSH_F) + absolute(at->refs[0]));
      break;
    case Code::ADD:
    case Code::SUB:
    case Code::INC:
    case Code::DEC:
      if (isConditionalJump(*at->next)) {
        bool plain = !isPath(at->refs[0]) && !isPath(at->refs[1]) && !isPath(at->next->refs[0]) &&
                     !isPath(at->next->refs[1]);
        if ((at->op != Code::ADD && at->op != Code::SUB) || !plain) return Code::STEP_THEN_BRANCH;
        bool loop = at->next->refs[0] == at->refs[0] && absolute(at->refs[0]) == 0;
        Code first = at->op == Code::ADD ? (loop ? Code::ADD_LOOP_JE : Code::ADD_THEN_JE)
                                         : (loop ? Code::SUB_LOOP_JE : Code::SUB_THEN_JE);
        return static_cast<Code>(static_cast<int>(first) + static_cast<int>(at->next->op) - static_cast<int>(Code::JE));
      }
      [[fallthrough]];
    case Code::MUL:
      if (at->op != Code::INC && at->op != Code::DEC && !isPath(at->refs[0]) && !isPath(at->refs[1])) {
        Code first = at->op == Code::ADD ? Code::ADD_FF : at->op == Code::SUB ? Code::SUB_FF : Code::MUL_FF;
        return static_cast<Code>(static_cast<int>(first) + absolute(at->refs[0]) * 2 + absolute(at->refs[1]));
      }
      break;
    default: break;
  }
  return at->op;
}

// Follows jmp instructions from [at]; a cycle of them spins either way, so
// a few steps are enough.
vm_instr* skipJumps(vm_instr* at) {
  for (int hops = 0; hops < 8 && at->op == Code::JMP; ++hops) at = at->target();
  return at;
}

}  // namespace

void script::setFusedCodes(bool on) { gFuse = on; }

std::int32_t vm_script::framePadding(const script::AssembledScript& file) const {
  std::int32_t deepest = 0;
  for (const script::FileInstr& instr : file.instrs) {
    std::size_t kept = std::min<std::size_t>(instr.operands.size(), script::kMaxOperands);
    for (const script::FileOperand& op : std::span(instr.operands).first(kept)) {
      if (op.type == OP_TYPE_STACK_INDEX && op.value < 0 && op.value >= -kMaxFramePadding) {
        deepest = std::max(deepest, -op.value);
      }
      // An element's index cell is read through a plain ref.
      if (op.type == OP_TYPE_ARRAY_INDEX && op.extra < 0 && op.extra >= -kMaxFramePadding) {
        deepest = std::max(deepest, -op.extra);
      }
    }
  }
  return deepest;
}

// Frame cells within the padding and cells inside the stack are plain refs;
// everything else resolves through a checked path at run time. Constants
// and host calls are shared (prepareCode).
OperandRef vm_script::refFor(const script::FileOperand& op) {
  auto checked = [&](bool element, std::int32_t base, std::int32_t indexCell) {
    paths_.push_back({OperandPath::Kind::Checked, element, true, base, indexCell, 0, 0});
    return reinterpret_cast<OperandRef>(&paths_.back()) | script::kPathRef;
  };
  switch (op.type) {
    case OP_TYPE_RETVAL: return reinterpret_cast<OperandRef>(&retval_);
    case OP_TYPE_STACK_INDEX:
      if (OperandRef ref = plainRef(op.value); ref != 0) return ref;
      return checked(false, op.value, 0);
    case OP_TYPE_ARRAY_INDEX: {
      // A frame base reaches the stack through the padding no deeper than a
      // plain frame cell; an absolute one is kept as an address (checked
      // with the index added). An index cell outside the stack reads cell 0.
      OperandRef indexRef = plainRef(op.extra);
      if (indexRef == 0 && op.extra >= 0) indexRef = reinterpret_cast<OperandRef>(cells_);
      if (indexRef == 0 || op.value < -padding_) return checked(true, op.value, op.extra);
      OperandRef baseRef = op.value < 0 ? frameRef(op.value)
                                        : reinterpret_cast<OperandRef>(cells_) +
                                              static_cast<OperandRef>(op.value) * sizeof(vm_value);
      paths_.push_back({OperandPath::Kind::Element, true, op.value >= 1, op.value, op.extra, baseRef, indexRef});
      return reinterpret_cast<OperandRef>(&paths_.back()) | script::kPathRef;
    }
    case OP_TYPE_FUNC_INDEX: return static_cast<OperandRef>(op.value);
    default: return reinterpret_cast<OperandRef>(&kNoValue);
  }
}

OperandRef vm_script::frameRef(std::int32_t index) {
  return static_cast<OperandRef>(static_cast<std::intptr_t>(index) * static_cast<std::intptr_t>(sizeof(vm_value))) |
         script::kFrameRef;
}

// A stack index as a plain ref: a cell inside the stack, or a frame cell
// within the padding; 0 for any other. Compared without negating: a file
// may hold INT_MIN.
OperandRef vm_script::plainRef(std::int32_t index) {
  if (index >= 0 && index < size_) return reinterpret_cast<OperandRef>(cells_ + index);
  if (index < 0 && index >= -padding_) return frameRef(index);
  return 0;
}

void vm_script::prepareCode(const script::AssembledScript& file) {
  static_assert(alignof(vm_value) >= 4 && alignof(OperandPath) >= 4, "refs keep two tag bits");
  // Refs point into these, so they are sized once, before any is taken: a
  // constant for each distinct value (nothing writes one), a host call for
  // each name.
  auto operands = [&](std::size_t i) {
    return std::span(file.instrs[i].operands).first(std::min<std::size_t>(instrs_[i].operandCount, script::kMaxOperands));
  };
  auto isConstant = [](const script::FileOperand& op) { return op.type >= OP_TYPE_INT && op.type <= OP_TYPE_STRING; };
  auto key = [](const script::FileOperand& op) {
    return std::uint64_t{static_cast<std::uint32_t>(op.type)} << 32 | static_cast<std::uint32_t>(op.value);
  };
  std::unordered_map<std::uint64_t, std::size_t> constantSlots, hostSlots;
  std::vector<const script::FileOperand*> firstConstants, firstHostCalls;
  std::size_t paths = 0;
  for (std::size_t i = 0; i < file.instrs.size(); ++i) {
    for (const script::FileOperand& op : operands(i)) {
      if (isConstant(op) && constantSlots.try_emplace(key(op), firstConstants.size()).second) {
        firstConstants.push_back(&op);
      }
      if (op.type == OP_TYPE_HOST_CALL && hostSlots.try_emplace(key(op), firstHostCalls.size()).second) {
        firstHostCalls.push_back(&op);
      }
      paths += op.type == OP_TYPE_ARRAY_INDEX || (op.type == OP_TYPE_STACK_INDEX && plainRef(op.value) == 0) ? 1 : 0;
    }
  }
  constants_.reserve(firstConstants.size());
  for (const script::FileOperand* op : firstConstants) {
    switch (op->type) {
      case OP_TYPE_INT: constants_.push_back(vm_value::makeInt(op->value)); break;
      case OP_TYPE_FLOAT: constants_.push_back(vm_value::makeFloat(op->asFloat())); break;
      default: constants_.push_back(vm_value::makeString(file.strings[static_cast<std::size_t>(op->value)])); break;
    }
  }
  hostCalls_.reserve(firstHostCalls.size());
  for (const script::FileOperand* op : firstHostCalls) {
    hostCalls_.push_back({script::toUpperAscii(file.strings[static_cast<std::size_t>(op->value)]), nullptr, 0});
  }
  paths_.reserve(paths);
  for (std::size_t i = 0; i < file.instrs.size(); ++i) {
    vm_instr& instr = instrs_[i];
    std::span<const script::FileOperand> ops = operands(i);
    for (std::size_t k = 0; k < ops.size(); ++k) {
      const script::FileOperand& op = ops[k];
      if (isConstant(op)) {
        instr.refs[k] = reinterpret_cast<OperandRef>(&constants_[constantSlots[key(op)]]);
      } else if (op.type == OP_TYPE_HOST_CALL) {
        instr.refs[k] = reinterpret_cast<OperandRef>(&hostCalls_[hostSlots[key(op)]]);
      } else if (op.type == OP_TYPE_INSTR_INDEX && (instr.op == Code::JMP || isConditionalJump(instr))) {
        vm_instr* target = &instrs_[static_cast<std::size_t>(op.value)];
        instr.setTarget(target == &instr ? &instr + 1 : target);
      } else {
        instr.refs[k] = refFor(op);
      }
    }
  }
  // A call keeps what it needs of its function (index and parameters;
  // return IP and locals; entry), so that it reads nothing else.
  for (std::size_t i = 0; i + 1 < instrs_.size(); ++i) {
    vm_instr& instr = instrs_[i];
    if (instr.op != Code::CALL) continue;
    const vm_func& f = funcs_[instr.refs[0]];
    instr.refs[0] |= OperandRef{static_cast<std::uint32_t>(f.paramCount)} << 32;
    instr.refs[1] = static_cast<OperandRef>(i + 1) | OperandRef{static_cast<std::uint32_t>(f.localSize)} << 32;
    instr.setTarget(&instrs_[static_cast<std::size_t>(f.entry)]);
  }
  // The end marker falls nowhere: it ends the call.
  for (std::size_t i = 0; i + 1 < instrs_.size(); ++i) {
    vm_instr& instr = instrs_[i];
    instr.next = skipJumps(&instr + 1);
    // The interpreter watches a call at its jumps and calls: a step back
    // lands on a conditional jump (a loop's test) or runs its jmp.
    if (instr.next <= &instr && !isConditionalJump(*instr.next)) instr.next = &instr + 1;
    if (instr.target() != nullptr && (instr.op == Code::JMP || isConditionalJump(instr))) {
      instr.setTarget(skipJumps(instr.target()));
    }
  }
  vm_instr* end = &instrs_.back();
  if (gFuse) {
    for (vm_instr* at = instrs_.data(); at < end; ++at) inlineElements(*at, cells_);
    for (vm_instr* at = instrs_.data(); at < end; ++at) at->code = fusedCode(at, end);
  }
  run(kLabelsOf);
  if (dispatchLabels_ != nullptr) {
    for (vm_instr& instr : instrs_) instr.handler = dispatchLabels_[static_cast<std::size_t>(instr.code)];
  }
}
