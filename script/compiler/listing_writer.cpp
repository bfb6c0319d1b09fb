// The listing writer: tables and intermediate code to the assembler's listing text.
#include "script/compiler/listing_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/runtime/number_text.h"

namespace script {

namespace {

constexpr const char* kSectionTail = " -----------------------------------\n";
constexpr const char* kBanner = "; VKH Compiler By the Velmora team, Win32 Version: 1.1\n";
// Every statement of a line repeats the line in its note: a note shows at
// most this much of it, so a long line of many statements cannot make the
// listing grow with the square of its length.
constexpr std::size_t kMaxNoteLength = 1024;
// What a sink is handed at a time.
constexpr std::size_t kPieceSize = 64 * 1024;

// The text being written. Every line is many short appends: each is a bounds
// check and a copy here, with no call.
class Text {
 public:
  void reserve(std::size_t n) {
    if (n > buffer_.size()) buffer_.resize(n);
  }
  Text& operator+=(std::string_view text) {
    append(text);
    return *this;
  }
  Text& operator+=(char c) {
    if (length_ == buffer_.size()) grow(1);
    buffer_[length_++] = c;
    return *this;
  }
  [[gnu::always_inline]] void append(std::string_view text) {
    std::size_t n = text.size();
    if (n > buffer_.size() - length_) grow(n);
    char* to = buffer_.data() + length_;
    length_ += n;
    // Most pieces are a few bytes: copied here, a library call costs more than the copy.
    const char* from = text.data();
    if (n > 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      copyOverlapping<std::uint64_t>(to, from, n);
    } else if (n >= 4) {
      copyOverlapping<std::uint32_t>(to, from, n);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }
  void appendInt(std::int32_t value) {
    constexpr std::size_t kMaxDigits = 11;  // "-2147483648"
    if (kMaxDigits > buffer_.size() - length_) grow(kMaxDigits);
    char* to = buffer_.data() + length_;
    length_ += std::size_t(std::to_chars(to, to + kMaxDigits, value).ptr - to);
  }
  void append(std::size_t count, char c) {
    for (std::size_t i = 0; i < count; ++i) *this += c;
  }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  void clear() { length_ = 0; }
  std::string_view view() const { return {buffer_.data(), length_}; }
  std::string take() {
    buffer_.resize(length_);
    length_ = 0;
    return std::move(buffer_);
  }

 private:
  // The first and the last sizeof(Word) bytes of [n], which is at most twice that.
  template <class Word>
  static void copyOverlapping(char* to, const char* from, std::size_t n) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
  }
  void grow(std::size_t more) { buffer_.resize(std::max(2 * buffer_.size(), length_ + more + 4096)); }

  std::string buffer_;
  std::size_t length_ = 0;
};

class ListingWriter {
 public:
  ListingWriter(const xCompilerState& state, const std::function<void(std::string_view)>* sink)
      : s_(state), t_(state.tables), sink_(sink) {}

  std::string write(const ListingHeader& header) {
    // About a line per node and per symbol: growing a listing of megabytes
    // by doubling would copy it over and over.
    std::size_t nodes = 0;
    for (const FunctionRecord& function : t_.functions()) nodes += function.code.size();
    out_.reserve(sink_ ? 2 * kPieceSize
                       : 64 * 1024 + 32 * (nodes + t_.symbols().size()) + 2 * s_.lines.size() * 16);
    scopes_.resize(t_.functions().size() + 1);
    for (const SymbolRecord& symbol : t_.symbols()) scopes_[std::size_t(symbol.scope + 1)].push_back(&symbol);
    nameHiddenSymbols();
    put("; ", header.outputName, "\n\n");
    put("; Source File: ", header.sourceName, "\n");
    put(kBanner);
    put("; Time: ", header.time, "\n\n");
    section("Directives");
    directives();
    section("Global Variables");
    symbols(kGlobalScope, SymbolKind::Variable, 1);
    symbols(kGlobalScope, SymbolKind::StructVariable, 1);
    section("Functions");
    for (const FunctionRecord& function : t_.functions()) {
      if (function.kind != FunctionKind::Script || equalsIgnoreAsciiCase(function.name, "_MAIN")) continue;
      block(function);
      out_ += "\n\n";
      handOver(kPieceSize);
    }
    if (s_.hasMain) {
      section("Main");
      out_ += "\n\n";
      block(t_.functions()[std::size_t(s_.mainIndex)]);
    }
    handOver(0);
    return out_.take();
  }

 private:
  void section(const char* title) {
    out_ += "; ---- ";
    out_ += title;
    out_ += kSectionTail;
  }

  void directives() {
    bool stackLine = s_.stackSize != 0;
    if (stackLine) put("\tSetStackSize ", intToText(s_.stackSize), "\n");
    if (s_.priorityKind == -1) {
      if (stackLine) out_ += "\n";
      return;
    }
    out_ += "\tSetPriority ";
    switch (s_.priorityKind) {
      case 0: out_ += intToText(s_.priorityValue); break;
      case 1: out_ += "LOW"; break;
      case 2: out_ += "MEDIUM"; break;
      case 3: out_ += "HIGH"; break;
      default: break;
    }
    out_ += "\n\n";
  }

  // A hidden cell is named _ARG0, _ARG1 ... in its function, skipping any
  // name the script gives a variable or a function (in any case), so the
  // assembler binds it to nothing else.
  void nameHiddenSymbols() {
    std::unordered_map<std::int32_t, std::int32_t> nextNumber;  // by scope
    for (const SymbolRecord& symbol : t_.symbols()) {
      if (!symbol.hidden) continue;
      std::int32_t& n = nextNumber[symbol.scope];
      std::string name;
      do {
        name = "_ARG" + intToText(n++);
      } while (t_.nameUsed(name) || t_.findFunction(name));
      hiddenNames_.emplace(symbol.index, std::move(name));
    }
  }

  const std::string& nameOf(const SymbolRecord& symbol) const {
    return symbol.hidden ? hiddenNames_.at(symbol.index) : symbol.name;
  }

  // One group of symbols of [scope] in table order, then a blank line when
  // the group wrote anything. [tabs] is 1 for globals, 2 in a function.
  void symbols(std::int32_t scope, SymbolKind kind, int tabs) {
    bool wrote = false;
    for (const SymbolRecord* symbol : scopes_[std::size_t(scope + 1)]) {
      if (symbol->kind != kind) continue;
      out_.append(std::size_t(tabs), '\t');
      out_ += kind == SymbolKind::Parameter ? "Param " : "Var ";
      out_ += nameOf(*symbol);
      if (symbol->size > 1) put("[ ", intToText(symbol->size), " ]");
      out_ += "\n";
      wrote = true;
      handOver(kPieceSize);
    }
    if (wrote) out_ += "\n";
  }

  void block(const FunctionRecord& function) {
    put("\tFunc ", function.name, "\n\t{\n");
    symbols(function.index, SymbolKind::Parameter, 2);
    symbols(function.index, SymbolKind::Variable, 2);
    symbols(function.index, SymbolKind::StructVariable, 2);
    bool anyLive = false;
    for (const ICodeNode& node : function.code) anyLive = anyLive || node.live();
    if (!anyLive) out_ += "\t\t; (No code)\n";
    for (std::size_t i = 0; i < function.code.size(); ++i) {
      node(function.code[i], i == 0);
      handOver(kPieceSize);
    }
    out_ += "\t}";
  }

  void node(const ICodeNode& node, bool first) {
    switch (node.kind) {
      case NodeKind::Instruction: instruction(node); break;
      case NodeKind::Note: {
        std::string_view text = t_.noteText(node.note);
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        text = text.substr(0, kMaxNoteLength);
        if (!first) out_ += '\n';
        put("\t\t; ", text, "\n\n");
        break;
      }
      case NodeKind::Label:
        put("\t_L");
        putInt(node.label);
        put(":\n");
        break;
      case NodeKind::Deleted: break;
    }
  }

  void instruction(const ICodeNode& node) {
    std::string_view name = instrNames()[std::size_t(node.opcode)];
    put("\t\t", name);
    if (!node.operands.empty()) put(name.size() < 8 ? std::string_view("\t\t") : std::string_view("\t"));
    for (std::size_t k = 0; k < node.operands.size(); ++k) {
      if (k > 0) put(", ");
      operand(node.operands[k]);
    }
    out_ += '\n';
  }

  const std::string& symbolName(std::int32_t index) const {
    static const std::string kNone;
    const SymbolRecord* symbol = t_.symbolAt(index);
    return symbol ? nameOf(*symbol) : kNone;
  }

  void operand(const Operand& op) {
    switch (op.kind) {
      case OperandKind::Int: putInt(op.value); break;
      case OperandKind::Float: out_ += floatToText(op.asFloatBits()); break;
      case OperandKind::String: put("\"", t_.stringAt(op.value), "\""); break;
      case OperandKind::Variable: out_ += symbolName(op.value); break;
      case OperandKind::ElementConst:
        put(symbolName(op.value), " [ ");
        putInt(op.constIndex);
        put(" ]");
        break;
      case OperandKind::ElementVar: put(symbolName(op.value), " [ ", symbolName(op.indexVar), " ]"); break;
      case OperandKind::JumpTarget:
        put("_L");
        putInt(op.value);
        break;
      case OperandKind::Function: out_ += t_.functions()[std::size_t(op.value)].name; break;
      case OperandKind::Register: put("_RetVal"); break;
      case OperandKind::None: break;
    }
  }

  // Gives the sink, when there is one, what was written once it is at least [least] bytes.
  void handOver(std::size_t least) {
    if (sink_ == nullptr || out_.size() < least || out_.empty()) return;
    (*sink_)(out_.view());
    out_.clear();
  }

  template <class... Parts>
  void put(const Parts&... parts) {
    (out_.append(std::string_view(parts)), ...);
  }
  void putInt(std::int32_t value) { out_.appendInt(value); }
  // The listing names as views, so printing one needs no strlen.
  static const std::array<std::string_view, kOpCount>& instrNames() {
    static const std::array<std::string_view, kOpCount> names = [] {
      std::array<std::string_view, kOpCount> result{};
      for (int op = 0; op < kOpCount; ++op) result[std::size_t(op)] = instrNameTable[op];
      return result;
    }();
    return names;
  }

  const xCompilerState& s_;
  const CompilerTables& t_;
  const std::function<void(std::string_view)>* sink_;
  Text out_;
  // Symbols by owner in table order: globals first, then function by function.
  std::vector<std::vector<const SymbolRecord*>> scopes_;
  std::unordered_map<std::int32_t, std::string> hiddenNames_;  // by symbol index
};

}  // namespace

std::string writeListing(const xCompilerState& state, const ListingHeader& header) {
  return ListingWriter(state, nullptr).write(header);
}

void writeListing(const xCompilerState& state, const ListingHeader& header,
                  const std::function<void(std::string_view)>& sink) {
  ListingWriter(state, &sink).write(header);
}

}  // namespace script
