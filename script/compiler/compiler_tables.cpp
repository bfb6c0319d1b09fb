// The compiler's tables and the intermediate-code builders.
#include "script/compiler/compiler_tables.h"

#include <bit>
#include <climits>

#include "script/runtime/number_text.h"

namespace script {

// The scope numbers are handed straight to symbolIndex_, so the compiler's global scope must be
// the same number the index uses for its globals, or globals would be filed under a scope nothing
// searches.
static_assert(kGlobalScope == ScopedNameIndex::kGlobal);

// The float's bits are kept unchanged in the int32 value, so asFloatBits gives back exactly the
// float that went in.
Operand Operand::floating(float f) {
  return {OperandKind::Float, std::bit_cast<std::int32_t>(f), {}};
}

float Operand::asFloatBits() const { return std::bit_cast<float>(value); }

// Only memory operands can match, and kind and symbol must agree first; two Int operands holding 5
// still compare unequal.
bool sameMemory(const Operand& a, const Operand& b) {
  if (a.kind != b.kind || a.value != b.value) return false;
  switch (a.kind) {
    case OperandKind::Variable: return true;
    case OperandKind::ElementConst: return a.constIndex == b.constIndex;
    case OperandKind::ElementVar: return a.indexVar == b.indexVar;
    default: return false;
  }
}

// For a[i] held as ElementVar, both the symbol of a and the symbol of i count as touched; an
// ElementConst touches only its array.
bool touchesSymbol(const Operand& op, std::int32_t symbol) {
  if (!op.isMemory()) return false;
  return op.value == symbol || (op.kind == OperandKind::ElementVar && op.indexVar == symbol);
}

// Only constants convert: a Variable or String operand gives 0, never the value it refers to.
std::int32_t operandAsInt(const Operand& op) {
  if (op.kind == OperandKind::Int) return op.value;
  if (op.kind == OperandKind::Float) return floatToInt(op.asFloatBits());
  return 0;
}

// An Int above 2^24 may not convert exactly, since a float cannot hold every such integer.
float operandAsFloat(const Operand& op) {
  if (op.kind == OperandKind::Int) return float(op.value);
  if (op.kind == OperandKind::Float) return op.asFloatBits();
  return 0.0f;
}

// The function table is empty here, so the built-ins take indices in the order of kBuiltInOps,
// ahead of every script function. Each one's parameter count is one fewer than its opcode's
// operand count.
CompilerTables::CompilerTables() {
  for (Op op : kBuiltInOps) {
    const OpInfo& info = opInfo(op);
    std::int32_t index = addFunction(info.name, FunctionKind::BuiltIn);
    setParameterCount(index, info.operandCount - 1);
  }
}

// Symbol indices count declarations, so the lower of the global and the
// scope's own is the first declared.
const SymbolRecord* CompilerTables::findSymbol(std::string_view name, std::int32_t scope) const {
  // The pointer points into symbols_, so it holds only until the next symbol is added.
  std::int32_t index = symbolIndex_.findVisible(name, scope);
  return index == ScopedNameIndex::kNone ? nullptr : &symbols_[std::size_t(index)];
}

bool CompilerTables::nameUsed(std::string_view name) const { return symbolIndex_.used(name); }

// A name already visible in the scope gives -1, so a local cannot reuse a global's name: with
// global x, addSymbol("x", 1, 3, ...) returns -1.
std::int32_t CompilerTables::addSymbol(std::string_view name, std::int32_t size,
                                       std::int32_t scope, SymbolKind kind) {
  if (findSymbol(name, scope)) return -1;
  return appendSymbol(name, size, scope, kind);
}

// The index is the record's position in symbols_, which is what symbolAt relies on.
std::int32_t CompilerTables::appendSymbol(std::string_view name, std::int32_t size,
                                          std::int32_t scope, SymbolKind kind) {
  SymbolRecord record;
  record.index = std::int32_t(symbols_.size());
  record.name = std::string(name);
  record.size = size;
  record.scope = scope;
  record.kind = kind;
  symbolIndex_.add(name, scope, record.index);  // a later one of the name is listed, never found
  symbols_.push_back(std::move(record));
  return symbols_.back().index;
}

// Every missing depth up to [depth] is made at once: asking for depth 2 first makes slots 0, 1 and
// 2. The slots go into symbols_ but not into symbolIndex_, so they have no name and are never
// looked up, and their indices fall between those of named symbols.
std::int32_t CompilerTables::spillSlot(std::int32_t function, std::size_t depth) {
  FunctionRecord* record = functionAt(function);
  if (!record) return -1;
  while (record->spillSlots.size() <= depth) {
    SymbolRecord slot;
    slot.index = std::int32_t(symbols_.size());
    slot.scope = function;
    slot.hidden = true;
    symbols_.push_back(std::move(slot));
    record->spillSlots.push_back(symbols_.back().index);
  }
  return record->spillSlots[depth];
}

const FunctionRecord* CompilerTables::findFunction(std::string_view name) const {
  auto it = functionsByName_.find(name);
  return it == functionsByName_.end() ? nullptr : &functions_[std::size_t(it->second)];
}

// A name that is already taken gives -1 and adds nothing.
std::int32_t CompilerTables::addFunction(std::string_view name, FunctionKind kind) {
  if (findFunction(name)) return -1;
  FunctionRecord record;
  record.index = std::int32_t(functions_.size());
  record.name = std::string(name);
  record.kind = kind;
  functionsByName_.emplace(std::string(name), record.index);
  functions_.push_back(std::move(record));
  return functions_.back().index;
}

// An index with no function is ignored, so the -1 from a refused addFunction does no harm.
void CompilerTables::setParameterCount(std::int32_t index, std::int32_t count) {
  if (FunctionRecord* function = functionAt(index)) function->parameterCount = count;
}

// Equal text is stored once: adding "a" twice returns the same index both times, and indices
// follow first appearance.
std::int32_t CompilerTables::addString(std::string_view text) {
  if (auto it = stringsByText_.find(text); it != stringsByText_.end()) return it->second;
  std::int32_t index = std::int32_t(strings_.size());
  stringsByText_.emplace(std::string(text), index);
  strings_.emplace_back(text);
  return index;
}

const std::string& CompilerTables::stringAt(std::int32_t index) const {
  // The static empty string gives a bad index a reference that stays valid.
  static const std::string kEmpty;
  if (index < 0 || std::size_t(index) >= strings_.size()) return kEmpty;
  return strings_[std::size_t(index)];
}

std::int32_t CompilerTables::findDefine(std::string_view name) const {
  auto found = definesByName_.find(name);
  return found == definesByName_.end() ? -1 : found->second;
}

// A name defined again keeps its first record.
void CompilerTables::addDefine(std::string_view name, std::int32_t tokenKind,
                               std::string_view value) {
  // The later record is still appended, so defineCount and defineAt include it, while findDefine
  // keeps returning the first.
  definesByName_.try_emplace(std::string(name), std::int32_t(defines_.size()));
  defines_.push_back({std::string(name), tokenKind, std::string(value)});
}

std::string CompilerTables::defineValue(std::string_view name) const {
  std::int32_t index = findDefine(name);
  return index < 0 ? std::string() : defines_[std::size_t(index)].value;
}

// A duplicate name gives -1; otherwise the index is the struct's position, which addMember takes.
std::int32_t CompilerTables::addStruct(std::string_view name) {
  if (findStruct(name)) return -1;
  structs_.push_back({std::string(name), {}, 0});
  return std::int32_t(structs_.size() - 1);
}

// A struct-typed member takes the whole run of its struct's cells; its
// size was computed once, when that struct was defined.
void CompilerTables::addMember(std::int32_t structIndex, std::string_view name, std::int32_t size,
                               std::string_view typeName) {
  // Offsets are the running total: members of 1, 4 and 1 cells get offsets 0, 1 and 5, and the
  // total becomes 6. A type name naming no struct keeps the size given.
  if (structIndex < 0 || std::size_t(structIndex) >= structs_.size()) return;
  const StructRecord* inner = typeName.empty() ? nullptr : findStruct(typeName);
  if (inner) size = inner->totalSize;
  StructRecord& record = structs_[std::size_t(structIndex)];
  record.members.push_back({std::string(name), record.totalSize, size, std::string(typeName)});
  record.totalSize += size;
}

const StructRecord* CompilerTables::findStruct(std::string_view name) const {
  for (const StructRecord& record : structs_) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

// Walks the path one member at a time, through the records of the member
// structs, adding up the offsets. Only the cells a struct had when a member
// of its type was declared belong to that member (a struct holding a member
// of its own type grows afterwards).
std::optional<StructMember> CompilerTables::findMember(const StructRecord& record,
                                                       std::string_view path) const {
  // Room starts unlimited for the outer struct; 64-bit arithmetic keeps offset plus size from
  // overflowing. For S = {x, s of type S, y}, s got one cell, since S then held only x. "s.x" fits
  // (0 + 1 <= 1) and gives offset 1, but "s.y" needs offset 2 + 1 > 1, so it gives nullopt.
  const StructRecord* current = &record;
  std::int64_t room = INT64_MAX;
  std::int32_t offset = 0;
  for (;;) {
    std::size_t dot = path.find('.');
    std::string_view name = path.substr(0, dot);
    const StructMember* member = nullptr;
    for (const StructMember& candidate : current->members) {
      if (candidate.name == name && std::int64_t{candidate.offset} + candidate.size <= room) {
        member = &candidate;
        break;
      }
    }
    if (!member) return std::nullopt;
    offset += member->offset;
    if (dot == std::string_view::npos) {
      StructMember found = *member;
      found.offset = offset;
      return found;
    }
    current = member->typeName.empty() ? nullptr : findStruct(member->typeName);
    if (!current) return std::nullopt;
    room = member->size;
    path.remove_prefix(dot + 1);
  }
}

// Any member wider than one cell is refused here, a struct-typed one of several cells as well as
// an array.
std::int32_t CompilerTables::memberOffset(const StructRecord& record, std::string_view path) const {
  std::optional<StructMember> member = findMember(record, path);
  if (!member) return kUnknownMember;
  if (member->size > 1) return kArrayMemberWithoutIndex;
  return member->offset;
}

std::int32_t CompilerTables::addInstruction(std::int32_t function, Op op) {
  return addInstruction(function, op, nullptr, 0);
}

namespace {

// A function's code starts with room for a typical function, rather than
// growing through many small copies.
inline ICodeNode& appendNode(FunctionRecord& record) {
  if (record.code.capacity() == 0) record.code.reserve(128);
  return record.code.emplace_back();
}

}  // namespace

// The returned node index is what addOperand takes. Operands past kMaxOperands are dropped without
// notice.
std::int32_t CompilerTables::addInstruction(std::int32_t function, Op op, const Operand* operands,
                                            std::size_t count) {
  FunctionRecord* record = functionAt(function);
  if (!record) return -1;
  ICodeNode& node = appendNode(*record);
  node.kind = NodeKind::Instruction;
  node.opcode = std::int32_t(op);
  for (std::size_t k = 0; k < count; ++k) node.operands.push_back(operands[k]);
  return std::int32_t(record->code.size() - 1);
}

// A missing function or a node index out of range adds nothing.
void CompilerTables::addOperand(std::int32_t function, std::int32_t node, const Operand& operand) {
  FunctionRecord* record = functionAt(function);
  if (!record || node < 0 || std::size_t(node) >= record->code.size()) return;
  record->code[std::size_t(node)].operands.push_back(operand);
}

// The note holds the index that addNoteText returned, not the text.
void CompilerTables::addNote(std::int32_t function, std::int32_t line) {
  FunctionRecord* record = functionAt(function);
  if (!record) return;
  ICodeNode& node = appendNode(*record);
  node.kind = NodeKind::Note;
  node.note = line;
}

// Each call appends, even for text added before. After "ab" and "cde" the chars are "abcde" and
// the ends {2, 5}, so index 1 reads from 2 to 5, giving "cde".
std::int32_t CompilerTables::addNoteText(std::string_view line) {
  noteChars_.append(line);
  noteEnds_.push_back(noteChars_.size());
  return std::int32_t(noteEnds_.size() - 1);
}

std::string_view CompilerTables::noteText(std::int32_t index) const {
  if (index < 0 || std::size_t(index) >= noteEnds_.size()) return {};
  std::size_t start = index == 0 ? 0 : noteEnds_[std::size_t(index) - 1];
  return std::string_view(noteChars_).substr(start, noteEnds_[std::size_t(index)] - start);
}

// Label numbers come from nextLabel, shared by every function.
void CompilerTables::addLabel(std::int32_t function, std::int32_t label) {
  FunctionRecord* record = functionAt(function);
  if (!record) return;
  ICodeNode& node = appendNode(*record);
  node.kind = NodeKind::Label;
  node.label = label;
}

}  // namespace script
