// Writing and validating reading of assembled script files.
#include "script/runtime/bytecode_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "base/xLogFile.h"
#include "engine/platform.h"
#include "script/runtime/file_write.h"
#include "script/runtime/number_text.h"
#include "script/runtime/opcodes.h"

namespace script {
namespace {

// Set by setTraceOutput; in this file it only decides whether writeAssembledFile prints the trace
// lines after a successful write.
bool gTrace = false;

// 24 bytes of header fields read by readHeader plus the 4-byte instruction count that follows
// them, so a file too short to hold that count already fails here as truncated.
constexpr std::size_t kHeaderSize = 28;
constexpr std::uint8_t kMajorVersion = 1;
constexpr std::uint8_t kMinorVersion = 2;

// Bytes of operand data that follow an operand type byte.
std::size_t operandDataSize(std::uint8_t type) {
  // An array operand carries two words (base and index cell) and every other known tag carries
  // one, even OP_TYPE_RETVAL, whose word is 0. Any tag above OP_TYPE_RETVAL carries none. Reader,
  // writer and serializedSize all use this, so they agree on record lengths.
  if (type == OP_TYPE_ARRAY_INDEX) return 8;
  return type <= OP_TYPE_RETVAL ? 4 : 0;
}

// Little-endian writes into a buffer sized beforehand (sizeOnly counts
// what a run writes): an assembled script is megabytes written a byte or
// four at a time, so the cursor is a plain pointer.
class ByteWriter {
 public:
  // Writes are not bounds checked: the buffer must be exactly serializedSize bytes, and
  // serializeAssembledScript checks that the cursor ended at its end.
  explicit ByteWriter(std::uint8_t* at) : at_(at) {}
  void u8(std::uint8_t v) { *at_++ = v; }
  // Low byte first: 0x1234 is written as 0x34 then 0x12.
  void u16(std::uint16_t v) { u8(static_cast<std::uint8_t>(v)), u8(static_cast<std::uint8_t>(v >> 8)); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void raw(std::string_view s) {
    if (!s.empty()) std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }
  std::uint8_t* at() const { return at_; }

 private:
  std::uint8_t* at_;
};

// Bounds-checked little-endian reads; a failed read sets the failure flag
// and yields zeros so callers can check once per record.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  std::size_t remaining() const { return size_ - pos_; }
  // The failure is sticky: once a read runs past the end, has stays false and every later read
  // returns 0 or an empty string without moving the cursor.
  bool has(std::size_t n) {
    if (n > remaining()) ok_ = false;
    return ok_;
  }
  std::uint8_t u8() { return has(1) ? data_[pos_++] : 0; }
  std::uint16_t u16() {
    if (!has(2)) return 0;
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::uint32_t u32() {
    if (!has(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::string text(std::size_t n) {
    if (!has(n)) return std::string();
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Thrown inside the reader: the result code and a short reason.
struct LoadFailure {
  int code;
  const char* why;
};

// Checks that [count] records of at least [minBytes] each can still follow.
void requireRecords(ByteReader& in, std::uint64_t count, std::size_t minBytes, const char* what) {
  // The product is taken in 64 bits (count is at most 2^32 - 1 and minBytes at most 10, so it
  // cannot overflow). The check runs before any resize, so a huge count in a short file never
  // allocates; for example, 1,000,000 instructions need at least 3,000,000 bytes left.
  if (count * minBytes > in.remaining()) throw LoadFailure{kLoadTruncated, what};
}

// A file shorter than the header is truncated, whatever its first bytes are.
void readHeader(ByteReader& in, AssembledScript& out) {
  // has only checks the length, so the fields below are read one by one; none of them can fail
  // once this passes.
  if (!in.has(kHeaderSize)) throw LoadFailure{kLoadTruncated, "header"};
  if (std::memcmp(in.text(4).data(), "VEKT", 4) != 0) throw LoadFailure{kLoadBadMagic, "bad magic"};
  std::uint8_t major = in.u8();
  std::uint8_t minor = in.u8();
  if (major != kMajorVersion || minor != kMinorVersion) throw LoadFailure{kLoadBadVersion, "version"};
  out.stackSize = in.u32();
  out.globalSize = in.u32();
  out.priorityKind = in.u8();
  out.priorityValue = in.u32();
  out.hasMain = in.u8() != 0;
  out.mainIndex = in.u32();
  // A header value of 0 counts as 1024 cells; any value above 1048576 is rejected as malformed
  // rather than truncated.
  if (effectiveStackSize(out.stackSize) > kMaxStackSize) throw LoadFailure{kLoadMalformed, "stack size"};
}

void readInstructions(ByteReader& in, AssembledScript& out) {
  std::uint32_t count = in.u32();
  if (!in.ok()) throw LoadFailure{kLoadTruncated, "instruction count"};
  // The smallest instruction record is 3 bytes: a 2-byte opcode and a 1-byte operand count.
  requireRecords(in, count, 3, "instructions");
  out.instrs.resize(count);
  for (FileInstr& instr : out.instrs) {
    instr.opcode = in.u16();
    std::uint8_t operands = in.u8();
    if (!in.ok()) throw LoadFailure{kLoadTruncated, "instruction"};
    // Each operand is at least its 1-byte type tag.
    requireRecords(in, operands, 1, "operands");
    instr.operands.resize(operands);
    for (FileOperand& op : instr.operands) {
      op.type = in.u8();
      std::size_t data = operandDataSize(op.type);
      // A one-word operand fills only [value]; the array form also fills [extra]. Unknown tags
      // read nothing and are rejected later, in kindAccepts.
      if (data >= 4) op.value = static_cast<std::int32_t>(in.u32());
      if (data == 8) op.extra = static_cast<std::int32_t>(in.u32());
      if (!in.ok()) throw LoadFailure{kLoadTruncated, "operand"};
    }
  }
}

void readTables(ByteReader& in, AssembledScript& out) {
  std::uint32_t strings = in.u32();
  if (!in.ok()) throw LoadFailure{kLoadTruncated, "string count"};
  requireRecords(in, strings, 4, "string table");
  out.strings.resize(strings);
  for (std::string& s : out.strings) {
    std::uint32_t length = in.u32();
    if (!in.ok() || length > in.remaining()) throw LoadFailure{kLoadTruncated, "string"};
    s = in.text(length);
  }
  std::uint32_t funcs = in.u32();
  if (!in.ok()) throw LoadFailure{kLoadTruncated, "function count"};
  // The smallest function record is 10 bytes: entry 4, parameter count 1, local size 4 and a name
  // length byte 1.
  requireRecords(in, funcs, 10, "function table");
  out.funcs.resize(funcs);
  for (FileFunc& f : out.funcs) {
    f.entry = in.u32();
    f.paramCount = in.u8();
    f.localSize = in.u32();
    // A name length is one byte, so at most 255. Names are upper-cased on reading, so lookups by
    // name can ignore case.
    f.name = toUpperAscii(in.text(in.u8()));
    if (!in.ok()) throw LoadFailure{kLoadTruncated, "function"};
  }
  std::uint32_t hosts = in.u32();
  if (!in.ok()) throw LoadFailure{kLoadTruncated, "host-call count"};
  requireRecords(in, hosts, 1, "host-call table");
  out.hostCalls.resize(hosts);
  for (std::string& name : out.hostCalls) {
    name = toUpperAscii(in.text(in.u8()));
    if (!in.ok()) throw LoadFailure{kLoadTruncated, "host call"};
  }
  // The host-call table must end the file exactly; any leftover byte makes the file malformed.
  if (in.remaining() != 0) throw LoadFailure{kLoadMalformed, "bytes after the host-call table"};
}

// [kinds] is the bit mask that the opcode table allows at this operand position. An unknown tag is
// never accepted.
bool kindAccepts(std::uint8_t kinds, const FileOperand& op) {
  switch (op.type) {
    // "" assembles as the integer 0, so string positions take it too.
    case OP_TYPE_INT: return (kinds & kKindInt) || ((kinds & kKindString) && op.value == 0);
    case OP_TYPE_FLOAT: return kinds & kKindFloat;
    case OP_TYPE_STRING: return kinds & kKindString;
    case OP_TYPE_STACK_INDEX:
    case OP_TYPE_ARRAY_INDEX: return kinds & kKindMemory;
    case OP_TYPE_INSTR_INDEX: return kinds & kKindLabel;
    case OP_TYPE_FUNC_INDEX: return kinds & kKindFunc;
    case OP_TYPE_HOST_CALL: return kinds & kKindHost;
    case OP_TYPE_RETVAL: return kinds & kKindRetVal;
    default: return false;
  }
}

bool inRange(std::int32_t index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Only operands that index a table are range-checked. A host-call operand is a string-table index,
// so it is checked against the strings and not against hostCalls; stack and array operands are not
// checked here.
void checkOperand(const AssembledScript& s, const FileOperand& op) {
  bool ok = true;
  switch (op.type) {
    case OP_TYPE_STRING:
    case OP_TYPE_HOST_CALL: ok = inRange(op.value, s.strings.size()); break;
    case OP_TYPE_INSTR_INDEX: ok = inRange(op.value, s.instrs.size()); break;
    case OP_TYPE_FUNC_INDEX: ok = inRange(op.value, s.funcs.size()); break;
    default: break;
  }
  if (!ok) throw LoadFailure{kLoadMalformed, "operand index out of range"};
}

// Table indices are checked for every instruction; opcodes for which isUncheckedOp holds skip only
// the operand count and kind checks against kOpTable.
void checkInstruction(const AssembledScript& s, const FileInstr& instr) {
  for (const FileOperand& op : instr.operands) checkOperand(s, op);
  if (isUncheckedOp(instr.opcode)) return;
  const OpInfo& info = kOpTable[instr.opcode];
  if (instr.operands.size() != info.operandCount) throw LoadFailure{kLoadMalformed, "operand count"};
  for (std::size_t i = 0; i < instr.operands.size(); ++i) {
    if (!kindAccepts(info.kinds[i], instr.operands[i])) {
      throw LoadFailure{kLoadMalformed, "operand kind"};
    }
  }
}

void validate(const AssembledScript& s) {
  for (const FileInstr& instr : s.instrs) checkInstruction(s, instr);
  for (const FileFunc& f : s.funcs) {
    if (f.entry >= s.instrs.size()) throw LoadFailure{kLoadMalformed, "function entry"};
  }
  // The globals plus _main's frame (its parameters, its locals and 2 more cells) must fit the
  // effective stack. For example, 100 globals and a _main with 0 parameters and 20 locals need 122
  // cells, which fits the default 1024. The sum is taken in 64 bits, so large header values cannot
  // wrap.
  std::uint64_t needed = s.globalSize;
  if (s.hasMain) {
    if (s.mainIndex >= s.funcs.size()) throw LoadFailure{kLoadMalformed, "main index"};
    const FileFunc& main = s.funcs[s.mainIndex];
    needed += std::uint64_t{main.paramCount} + main.localSize + 2;
  }
  if (needed > effectiveStackSize(s.stackSize)) throw LoadFailure{kLoadMalformed, "globals exceed the stack"};
}

void traceWrite(const AssembledScript& s) {
  for (const FileInstr& instr : s.instrs) {
    std::cout << "Writing Instruction, iOpcode: " << instr.opcode << " iOpCount"
              << instr.operands.size() << "\n";
    for (const FileOperand& op : instr.operands) {
      std::cout << "\t\t\tWriting OpType: " << int{op.type} << "\n";
    }
  }
  for (const std::string& text : s.strings) {
    std::cout << "Writing String: " << text << " Size:" << text.size() << "\n";
  }
  for (const FileFunc& f : s.funcs) {
    std::cout << "Writing Func Node: " << f.entry << " DataSize:" << f.localSize << "\n";
  }
  for (const std::string& name : s.hostCalls) {
    std::cout << "Writing Host API Call Table: " << name << "   size:" << name.size() << "\n";
  }
}

}  // namespace

FileOperand FileOperand::floating(float f) {
  return {OP_TYPE_FLOAT, std::bit_cast<std::int32_t>(f), 0};
}

// Reached when either the old or the new size is above 3. Growing on the heap takes a new array of
// exactly n and copies the kept prefix; the new cells keep FileOperand's defaults. Shrinking to 3
// or fewer copies the first n back in place. For example, 5 to 2 keeps operands 0 and 1 and frees
// the array.
void FileOperands::resizeOutOfPlace(std::size_t n) {
  FileOperand* from = begin();
  if (n > kInPlace) {
    if (n == size_) return;
    auto* to = new FileOperand[n];
    std::copy(from, from + std::min<std::size_t>(size_, n), to);
    // An old size of 3 or fewer was in place, so there is no array to free when growing from it.
    if (size_ > kInPlace) delete[] from;
    setMore(to);
  } else {
    Store kept;
    std::copy(from, from + n, kept.inPlace);
    delete[] from;
    store_ = kept;
  }
  // size_ is set last, because begin() and more() decide by size_ where the operands live.
  size_ = std::uint32_t(n);
}

// A size change frees any array and gives fresh storage of n defaults. With the same size the
// existing storage is overwritten. The copy operator skips self-assignment before calling this.
void FileOperands::assign(const FileOperand* ops, std::size_t n) {
  if (size_ != n) {
    release();
    resize(n);
  }
  std::copy(ops, ops + n, begin());
}

bool FileOperands::operator==(const FileOperands& other) const {
  return size_ == other.size_ && std::equal(begin(), end(), other.begin());
}

float FileOperand::asFloat() const { return std::bit_cast<float>(value); }

namespace {

std::size_t serializedSize(const AssembledScript& s) {
  // 40 fixed bytes: magic 4, version 2, stack and global sizes 8, priority kind and value 5,
  // hasMain and main index 5, then the four table counts.
  std::size_t size = 4 + 2 + 8 + 5 + 5 + 4 + 4 + 4 + 4;
  for (const FileInstr& instr : s.instrs) {
    size += 3;
    for (const FileOperand& op : instr.operands) size += 1 + operandDataSize(op.type);
  }
  for (const std::string& text : s.strings) size += 4 + text.size();
  // Names are clipped to 255 bytes exactly as the writer clips them, so the size matches what is
  // written.
  for (const FileFunc& f : s.funcs) size += 10 + std::min(f.name.size(), kMaxNameLength);
  for (const std::string& call : s.hostCalls) size += 1 + std::min(call.size(), kMaxNameLength);
  return size;
}

}  // namespace

std::vector<std::uint8_t> serializeAssembledScript(const AssembledScript& s) {
  std::vector<std::uint8_t> bytes(serializedSize(s));
  ByteWriter out(bytes.data());
  out.raw("VEKT");
  out.u8(kMajorVersion), out.u8(kMinorVersion);
  out.u32(s.stackSize), out.u32(s.globalSize);
  out.u8(s.priorityKind), out.u32(s.priorityValue);
  out.u8(s.hasMain ? 1 : 0), out.u32(s.mainIndex);
  out.u32(static_cast<std::uint32_t>(s.instrs.size()));
  for (const FileInstr& instr : s.instrs) {
    out.u16(instr.opcode);
    out.u8(static_cast<std::uint8_t>(instr.operands.size()));
    for (const FileOperand& op : instr.operands) {
      out.u8(op.type);
      std::size_t data = operandDataSize(op.type);
      if (data >= 4) out.u32(static_cast<std::uint32_t>(op.value));
      if (data == 8) out.u32(static_cast<std::uint32_t>(op.extra));
    }
  }
  out.u32(static_cast<std::uint32_t>(s.strings.size()));
  for (const std::string& text : s.strings) {
    out.u32(static_cast<std::uint32_t>(text.size()));
    out.raw(text);
  }
  out.u32(static_cast<std::uint32_t>(s.funcs.size()));
  for (const FileFunc& f : s.funcs) {
    out.u32(f.entry), out.u8(f.paramCount), out.u32(f.localSize);
    // A longer name is cut to its first 255 bytes, so it reads back shorter than it was written.
    std::string_view name = std::string_view(f.name).substr(0, kMaxNameLength);
    out.u8(static_cast<std::uint8_t>(name.size()));
    out.raw(name);
  }
  out.u32(static_cast<std::uint32_t>(s.hostCalls.size()));
  for (const std::string& call : s.hostCalls) {
    std::string_view name = std::string_view(call).substr(0, kMaxNameLength);
    out.u8(static_cast<std::uint8_t>(name.size()));
    out.raw(name);
  }
  // Thrown only if serializedSize and the writes above ever disagree on a byte count.
  if (out.at() != bytes.data() + bytes.size()) throw std::logic_error("serializeAssembledScript: size");
  return bytes;
}

bool writeAssembledFile(const AssembledScript& script, const std::string& path) {
  std::vector<std::uint8_t> bytes = serializeAssembledScript(script);
  std::string reason;
  WriteStatus status = writeWholeFile(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), reason);
  if (status == WriteStatus::Ok) {
    if (gTrace) traceWrite(script);
    return true;
  }
  // The two messages tell an open failure apart from any later write or close failure.
  const char* what = status == WriteStatus::CannotOpen ? "Could not open executable file for output: "
                                                       : "Could not write executable file: ";
  ShowErrorBox("Fatal Error: %s.\n", (what + fileAndReason(path, reason)).c_str());
  return false;
}

int parseAssembledScript(const std::uint8_t* data, std::size_t size, AssembledScript& out,
                         std::string* why) {
  // Cleared first so that [out] is empty on every failure path; the parse fills a local and moves
  // it into [out] only after validation passes.
  out = AssembledScript();
  try {
    ByteReader in(data, size);
    AssembledScript parsed;
    readHeader(in, parsed);
    readInstructions(in, parsed);
    readTables(in, parsed);
    validate(parsed);
    out = std::move(parsed);
    return kLoadOk;
  } catch (const LoadFailure& error) {
    if (why != nullptr) *why = error.why;
    return error.code;
  } catch (const std::bad_alloc&) {
    out = AssembledScript();
    if (why != nullptr) *why = "out of memory";
    return kLoadNoMemory;
  }
}

int validateAssembledScript(const AssembledScript& script, std::string* why) {
  try {
    // The stack-size check is repeated here because readHeader does it only for parsed files.
    // Stack-size or validation failures come back as kLoadMalformed.
    if (effectiveStackSize(script.stackSize) > kMaxStackSize) throw LoadFailure{kLoadMalformed, "stack size"};
    validate(script);
    return kLoadOk;
  } catch (const LoadFailure& error) {
    if (why != nullptr) *why = error.why;
    return error.code;
  }
}

int readAssembledFile(const std::string& path, AssembledScript& out, std::string* why) {
  out = AssembledScript();
  std::vector<unsigned char> bytes;
  try {
    // A file that cannot be read returns kLoadCannotOpen; an allocation failure while reading
    // returns kLoadNoMemory before any parsing.
    if (!engine::readFile(path, bytes)) {
      if (why != nullptr) *why = "cannot open";
      return kLoadCannotOpen;
    }
  } catch (const std::bad_alloc&) {
    return kLoadNoMemory;
  }
  return parseAssembledScript(bytes.data(), bytes.size(), out, why);
}

// Process-wide; read by writeAssembledFile through gTrace.
void setTraceOutput(bool on) { gTrace = on; }
bool traceOutput() { return gTrace; }

}  // namespace script
