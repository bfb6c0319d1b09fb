// The assembled script straight from the compiler's tables: the assembler's two passes over what the listing would say.
//
// Every rule here is the assembler's as it reads the listing writer's text:
// declarations in the listing's order, names resolved by name (a global
// hides a local of the same name, whatever the compiler meant), strings
// unescaped, floats read back from their "%f" text. Whatever the assembler
// would refuse, or whatever this path does not model, gives up instead, and
// the text is assembled as before.
#include "script/manager/compiled_assembly.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/assembler/asm_lexer.h"
#include "script/compiler/compiler_state.h"
#include "script/runtime/name_index.h"
#include "script/runtime/number_text.h"
#include "script/runtime/opcodes.h"

namespace script {

namespace {

// Label numbers come from one counter per compilation; a larger one is not
// the compiler's and takes the text path.
constexpr std::int32_t kMaxLabel = 1 << 24;

// Whether [word] reads back from a listing as the one identifier it spells.
bool listsAsIdentifier(std::string_view word) {
  if (word.empty()) return false;
  AsmLexer lexer(word);
  AsmToken token = lexer.next();
  return token.kind == AsmTokenKind::Identifier && token.text.size() == word.size();
}

// The assembler's opcode for each name the listing writer prints; -1 where
// that name reads as no mnemonic.
const std::array<int, kOpCount>& listedOpcodes() {
  static const std::array<int, kOpCount> table = [] {
    std::array<int, kOpCount> result{};
    for (int op = 0; op < kOpCount; ++op) {
      std::string_view name = instrNameTable[op];
      AsmLexer lexer(name);
      AsmToken token = lexer.next();
      bool whole = token.kind == AsmTokenKind::Mnemonic && token.text.size() == name.size();
      result[std::size_t(op)] = whole ? token.opcode : -1;
    }
    return result;
  }();
  return table;
}

class Builder {
 public:
  Builder(const xCompilerState& state, AssembledScript& out) : s_(state), t_(state.tables), out_(out) {}

  bool build();

 private:
  struct Cell {
    std::int32_t size = 1;
    std::int32_t stackIndex = 0;
  };
  struct Func {
    const FunctionRecord* record = nullptr;
    std::string name;  // upper case
    std::int32_t entry = 0;
    std::int32_t paramCount = 0;
    std::int32_t localSize = 0;
  };
  struct Label {
    std::int32_t func = -1;
    std::int32_t instr = 0;
  };

  void sortSymbolsByScope();
  std::pair<const std::int32_t*, const std::int32_t*> scope(std::int32_t scope) const {
    const std::int32_t* base = bySymbolScope_.data();
    return {base + scopeStart_[std::size_t(scope + 1)], base + scopeStart_[std::size_t(scope + 2)]};
  }
  bool listFunctions();
  bool declareVars(std::int32_t scope, std::int32_t func);
  bool placeVar(std::int32_t symbol, std::int32_t func);
  bool nameTaken(std::string_view name, std::int32_t func) const;
  bool declareFunction(std::size_t func);
  bool emitFunction(std::size_t func);
  bool placeParams(const Func& func);
  bool emit(const ICodeNode& node);
  bool operand(std::uint8_t kinds, const Operand& op, FileOperand& out);
  bool stringOperand(std::uint8_t kinds, const std::string& text, FileOperand& out);
  bool functionOperand(std::uint8_t kinds, std::int32_t function, FileOperand& out);
  bool memoryOperand(const Operand& op, FileOperand& out);
  std::int32_t resolve(std::int32_t symbol);
  std::int32_t addString(std::string_view text);
  void finish();

  const xCompilerState& s_;
  const CompilerTables& t_;
  AssembledScript& out_;
  // Symbol indices grouped by scope (globals first), table order kept.
  std::vector<std::int32_t> bySymbolScope_;
  std::vector<std::size_t> scopeStart_;
  std::vector<Func> funcs_;  // in listing order: the assembler's function indices
  NameMap<std::int32_t> funcIndex_;
  ScopedNameIndex names_;
  std::vector<Cell> cells_;  // the assembler's symbols, in declaration order
  std::vector<std::int32_t> cellOfSymbol_;  // compiler symbol -> cell, once declared
  // The cell a compiler symbol's name finds in the function resolvedIn_ says.
  std::vector<std::int32_t> resolved_;
  std::vector<std::int32_t> resolvedIn_;
  std::vector<Label> labels_;  // by label number
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> stringIndex_;
  std::int32_t currentFunc_ = -1;
  std::int32_t instrCount_ = 0;
  std::int32_t globalSize_ = 0;
  std::int32_t mainIndex_ = -1;
};

bool Builder::build() {
  // The assembler prints its trace while it reads; a directive the language
  // never sets is left to it too.
  if (traceOutput() || s_.priorityKind != -1) return false;
  if (s_.stackSize < 0 || std::uint32_t(s_.stackSize) > kMaxStackSize) return false;
  sortSymbolsByScope();
  if (!listFunctions() || !declareVars(kGlobalScope, kGlobalScope)) return false;
  for (std::size_t f = 0; f < funcs_.size(); ++f) {
    if (!declareFunction(f)) return false;
  }
  std::int64_t needed = globalSize_;
  if (mainIndex_ >= 0) needed += funcs_[std::size_t(mainIndex_)].localSize + 2;
  if (needed > std::int64_t{effectiveStackSize(std::uint32_t(s_.stackSize))}) return false;
  out_ = AssembledScript();
  out_.instrs.reserve(std::size_t(instrCount_));
  for (std::size_t f = 0; f < funcs_.size(); ++f) {
    if (!emitFunction(f)) return false;
  }
  finish();
  return true;
}

void Builder::sortSymbolsByScope() {
  const std::vector<SymbolRecord>& symbols = t_.symbols();
  std::size_t scopes = t_.functions().size() + 1;
  scopeStart_.assign(scopes + 1, 0);
  auto slot = [&](const SymbolRecord& symbol) -> std::size_t {
    bool known = symbol.scope >= kGlobalScope && std::size_t(symbol.scope + 1) < scopes;
    return known ? std::size_t(symbol.scope + 1) : scopes;  // unknown scopes are never listed
  };
  for (const SymbolRecord& symbol : symbols) {
    if (std::size_t k = slot(symbol); k < scopes) ++scopeStart_[k + 1];
  }
  for (std::size_t k = 1; k <= scopes; ++k) scopeStart_[k] += scopeStart_[k - 1];
  bySymbolScope_.resize(scopeStart_[scopes]);
  std::vector<std::size_t> next(scopeStart_.begin(), scopeStart_.end() - 1);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (std::size_t k = slot(symbols[i]); k < scopes) bySymbolScope_[next[k]++] = std::int32_t(i);
  }
  cellOfSymbol_.assign(symbols.size(), -1);
  resolved_.assign(symbols.size(), -1);
  resolvedIn_.assign(symbols.size(), -2);
}

// The listing's order: the script functions but "_MAIN", then main.
bool Builder::listFunctions() {
  std::vector<const FunctionRecord*> listed;
  for (const FunctionRecord& function : t_.functions()) {
    if (function.kind == FunctionKind::Script && !equalsIgnoreAsciiCase(function.name, "_MAIN")) {
      listed.push_back(&function);
    }
  }
  if (s_.hasMain) {
    if (s_.mainIndex < 0 || std::size_t(s_.mainIndex) >= t_.functions().size()) return false;
    listed.push_back(&t_.functions()[std::size_t(s_.mainIndex)]);
  }
  for (const FunctionRecord* record : listed) {
    const std::string& name = record->name;
    if (!listsAsIdentifier(name) || name.size() > kMaxNameLength || funcIndex_.contains(name)) return false;
    auto index = std::int32_t(funcs_.size());
    funcs_.push_back({record, toUpperAscii(name), 0, 0, 0});
    funcIndex_.emplace(name, index);
    if (funcs_.back().name == "_MAIN") mainIndex_ = index;
  }
  return true;
}

// The "Var" lines of [scope]: plain variables, then struct variables.
bool Builder::declareVars(std::int32_t scopeIndex, std::int32_t func) {
  for (SymbolKind kind : {SymbolKind::Variable, SymbolKind::StructVariable}) {
    auto [first, last] = scope(scopeIndex);
    for (const std::int32_t* i = first; i != last; ++i) {
      if (t_.symbols()[std::size_t(*i)].kind == kind && !placeVar(*i, func)) return false;
    }
  }
  return true;
}

// A hidden cell's listed name is chosen to clash with nothing, so only its
// own function's operands can name it.
bool Builder::placeVar(std::int32_t index, std::int32_t func) {
  const SymbolRecord& symbol = t_.symbols()[std::size_t(index)];
  if (symbol.hidden ? func < 0 : !listsAsIdentifier(symbol.name)) return false;
  if (!symbol.hidden && nameTaken(symbol.name, func)) return false;
  const auto cap = std::int32_t(kMaxStackSize);
  Cell cell{symbol.size > 1 ? symbol.size : 1, 0};  // no size is listed below 2
  if (cell.size > cap) return false;
  if (func < 0) {
    if ((cell.size > 1 && globalSize_ == 0) || cell.size > cap - globalSize_) return false;
    cell.stackIndex = globalSize_;
    globalSize_ += cell.size;
  } else {
    std::int32_t& localSize = funcs_[std::size_t(func)].localSize;
    if (cell.size > cap - localSize) return false;
    cell.stackIndex = -(localSize + 2);
    localSize += cell.size;
  }
  auto at = std::int32_t(cells_.size());
  if (!symbol.hidden) names_.add(symbol.name, func, at);
  cellOfSymbol_[std::size_t(index)] = at;
  cells_.push_back(cell);
  return true;
}

bool Builder::nameTaken(std::string_view name, std::int32_t func) const {
  if (func < 0) return names_.used(name);
  return names_.findIn(name, func) != ScopedNameIndex::kNone;
}

// Pass 1 of a function: its parameters counted, its variables placed, its
// labels and instructions counted (the closing 'ret' or 'exit 0' too).
bool Builder::declareFunction(std::size_t f) {
  Func& func = funcs_[f];
  func.entry = instrCount_;
  auto [first, last] = scope(func.record->index);
  for (const std::int32_t* i = first; i != last; ++i) {
    const SymbolRecord& symbol = t_.symbols()[std::size_t(*i)];
    if (symbol.kind != SymbolKind::Parameter) continue;
    if (symbol.hidden || !listsAsIdentifier(symbol.name) || func.name == "_MAIN") return false;
    if (++func.paramCount > kMaxParams) return false;
  }
  if (!declareVars(func.record->index, std::int32_t(f))) return false;
  for (const ICodeNode& node : func.record->code) {
    if (node.kind == NodeKind::Instruction) {
      ++instrCount_;
    } else if (node.kind == NodeKind::Label) {
      if (node.label < 0 || node.label >= kMaxLabel) return false;
      if (std::size_t(node.label) >= labels_.size()) labels_.resize(std::size_t(node.label) + 1);
      Label& label = labels_[std::size_t(node.label)];
      if (label.func >= 0) return false;
      label = {std::int32_t(f), instrCount_};
    }
  }
  ++instrCount_;
  return true;
}

// Pass 2 of a function: its parameters placed below the return marker, its
// instructions with resolved operands, and the closing instruction.
bool Builder::emitFunction(std::size_t f) {
  const Func& func = funcs_[f];
  currentFunc_ = std::int32_t(f);
  if (!placeParams(func)) return false;
  for (const ICodeNode& node : func.record->code) {
    if (node.kind == NodeKind::Instruction && !emit(node)) return false;
  }
  FileInstr closing;
  if (func.name == "_MAIN") {
    closing.opcode = std::uint16_t(Op::EXIT);
    closing.operands.push_back(FileOperand::integer(0));
  } else {
    closing.opcode = std::uint16_t(Op::RET);
  }
  out_.instrs.push_back(std::move(closing));
  return true;
}

bool Builder::placeParams(const Func& func) {
  std::int32_t placed = 0;
  auto [first, last] = scope(func.record->index);
  for (const std::int32_t* i = first; i != last; ++i) {
    const SymbolRecord& symbol = t_.symbols()[std::size_t(*i)];
    if (symbol.kind != SymbolKind::Parameter) continue;
    if (nameTaken(symbol.name, currentFunc_)) return false;
    auto at = std::int32_t(cells_.size());
    names_.add(symbol.name, currentFunc_, at);
    cellOfSymbol_[std::size_t(*i)] = at;
    cells_.push_back({1, -(func.localSize + 3 + placed++)});
  }
  return true;
}

bool Builder::emit(const ICodeNode& node) {
  if (node.opcode < 0 || node.opcode >= kOpCount) return false;
  int opcode = listedOpcodes()[std::size_t(node.opcode)];
  if (opcode < 0) return false;
  const OpInfo& info = *findOp(opcode);
  if (node.operands.size() != info.operandCount) return false;
  FileInstr& instr = out_.instrs.emplace_back();
  instr.opcode = std::uint16_t(opcode);
  instr.operands.resize(info.operandCount);
  for (std::size_t k = 0; k < info.operandCount; ++k) {
    if (!operand(info.kinds[k], node.operands[k], instr.operands[k])) return false;
  }
  return true;
}

// As the assembler reads the operand's listed text: a word is an identifier
// for the first kind the position takes (memory, label, function, host).
bool Builder::operand(std::uint8_t kinds, const Operand& op, FileOperand& out) {
  switch (op.kind) {
    case OperandKind::Int:
      if (!(kinds & kKindInt)) return false;
      out = FileOperand::integer(op.value);
      return true;
    case OperandKind::Float: {
      float f = op.asFloatBits();
      if (!std::isfinite(f) || !(kinds & kKindFloat)) return false;  // "inf" would read as a name
      out = FileOperand::floating(textToFloat(floatToText(f)));
      return true;
    }
    case OperandKind::String: return stringOperand(kinds, t_.stringAt(op.value), out);
    case OperandKind::Register:
      if (!(kinds & kKindRetVal)) return false;
      out = FileOperand::retval();
      return true;
    case OperandKind::Variable:
    case OperandKind::ElementConst:
    case OperandKind::ElementVar: return (kinds & kKindMemory) && memoryOperand(op, out);
    case OperandKind::JumpTarget: {
      if ((kinds & kKindMemory) || !(kinds & kKindLabel)) return false;
      if (op.value < 0 || std::size_t(op.value) >= labels_.size()) return false;
      const Label& label = labels_[std::size_t(op.value)];
      if (label.func != currentFunc_) return false;
      out = FileOperand::label(label.instr);
      return true;
    }
    case OperandKind::Function: return functionOperand(kinds, op.value, out);
    default: return false;
  }
}

// The listing quotes the text as it is: a ';' would cut the line, and
// backslashes are escapes the assembler resolves.
bool Builder::stringOperand(std::uint8_t kinds, const std::string& text, FileOperand& out) {
  if (!(kinds & kKindString) || text.find_first_of(";\n") != std::string::npos) return false;
  if (text.find_first_of("\"\\") == std::string::npos) {
    out = text.empty() ? FileOperand::integer(0) : FileOperand::string(addString(text));
    return true;
  }
  const std::string quoted = "\"" + text + "\"";
  AsmLexer lexer(quoted);
  AsmToken token = lexer.next();  // its text lives as long as the lexer
  if (token.kind != AsmTokenKind::String || std::size_t(lexer.column()) != quoted.size()) return false;
  out = token.text.empty() ? FileOperand::integer(0) : FileOperand::string(addString(token.text));
  return true;
}

bool Builder::functionOperand(std::uint8_t kinds, std::int32_t function, FileOperand& out) {
  if (function < 0 || std::size_t(function) >= t_.functions().size()) return false;
  const std::string& name = t_.functions()[std::size_t(function)].name;
  if (kinds & (kKindMemory | kKindLabel)) return false;
  if (kinds & kKindFunc) {
    auto it = funcIndex_.find(name);
    if (it == funcIndex_.end()) return false;
    out = FileOperand::function(it->second);
    return true;
  }
  if (!(kinds & kKindHost) || !listsAsIdentifier(name)) return false;
  out = FileOperand::host(addString(toUpperAscii(name)));
  return true;
}

// A base of 1 or more counts its elements upward, a base of 0 or less downward.
bool Builder::memoryOperand(const Operand& op, FileOperand& out) {
  std::int32_t at = resolve(op.value);
  if (at < 0) return false;
  const Cell cell = cells_[std::size_t(at)];
  if (op.kind == OperandKind::Variable) {
    if (cell.size > 1) return false;
    out = FileOperand::stack(cell.stackIndex);
    return true;
  }
  if (cell.size == 1) return false;
  if (op.kind == OperandKind::ElementConst) {
    std::int32_t n = op.constIndex;
    if (n < 0 || n >= cell.size) return false;
    out = FileOperand::stack(cell.stackIndex >= 1 ? cell.stackIndex + n : cell.stackIndex - n);
    return true;
  }
  std::int32_t index = resolve(op.indexVar);
  if (index < 0 || cells_[std::size_t(index)].size > 1) return false;
  out = FileOperand::array(cell.stackIndex, cells_[std::size_t(index)].stackIndex);
  return true;
}

// The cell the symbol's listed name finds in the current function, -1 for none.
std::int32_t Builder::resolve(std::int32_t symbol) {
  const SymbolRecord* record = t_.symbolAt(symbol);
  if (record == nullptr) return -1;
  auto i = std::size_t(symbol);
  if (resolvedIn_[i] == currentFunc_) return resolved_[i];
  std::int32_t cell = -1;
  if (record->hidden) {
    if (record->scope == funcs_[std::size_t(currentFunc_)].record->index) cell = cellOfSymbol_[i];
  } else {
    cell = names_.findVisible(record->name, currentFunc_);
  }
  resolvedIn_[i] = currentFunc_;
  resolved_[i] = cell;
  return cell;
}

std::int32_t Builder::addString(std::string_view text) {
  if (auto it = stringIndex_.find(text); it != stringIndex_.end()) return it->second;
  auto index = std::int32_t(out_.strings.size());
  out_.strings.emplace_back(text);
  stringIndex_.emplace(out_.strings.back(), index);
  return index;
}

void Builder::finish() {
  out_.stackSize = std::uint32_t(s_.stackSize);
  out_.globalSize = std::uint32_t(globalSize_);
  out_.priorityKind = kPriorityLow;
  out_.priorityValue = 0;
  out_.hasMain = mainIndex_ >= 0;
  out_.mainIndex = mainIndex_ >= 0 ? std::uint32_t(mainIndex_) : 0;
  out_.funcs.reserve(funcs_.size());
  for (const Func& f : funcs_) {
    out_.funcs.push_back({std::uint32_t(f.entry), std::uint8_t(f.paramCount), std::uint32_t(f.localSize), f.name});
  }
}

}  // namespace

bool assembleCompiled(const xCompilerState& state, AssembledScript& out) { return Builder(state, out).build(); }

}  // namespace script
