// The interpreter, one program per instruction family.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/platform.h"
#include "tests/script/runtime/runtime_fixture.h"

using namespace vmtest;

namespace {

// Adds to VmTest a helper that loads a built program and runs its function T, so each test only
// builds code and then reads cells, the log or the host record.
class Interpreter : public VmTest {
 protected:
  // Runs [b]'s function "T" from the host; returns the thread.
  vm_script& runT(ProgramBuilder& b) {
    // The programs define "T" but it is asked for as "t", so this check holds only while function
    // lookup ignores case.
    vm_script& t = load(b);
    EXPECT_TRUE(t.callFunc("t"));
    return t;
  }
};

// The tag is checked as well as the number, so a float 3.0 fails where int 3 is expected.
void expectInt(const vm_value& v, std::int32_t expected, const char* what) {
  EXPECT_EQ(v.type, OP_TYPE_INT) << what;
  EXPECT_EQ(v.intValue, expected) << what;
}

void expectFloat(const vm_value& v, float expected, const char* what) {
  EXPECT_EQ(v.type, OP_TYPE_FLOAT) << what;
  EXPECT_FLOAT_EQ(v.floatValue, expected) << what;
}

void expectText(const vm_value& v, const std::string& expected, const char* what) {
  EXPECT_EQ(v.type, OP_TYPE_STRING) << what;
  EXPECT_EQ(v.textView(), expected) << what;
}

}  // namespace

TEST_F(Interpreter, MixedTypeArithmetic) {
  // Twenty-seven globals, one per case below: cell n holds the result of case n.
  ProgramBuilder b(27);
  b.func("T");
  // Each case first stores its starting constant with MOV, then applies the instruction under test
  // to that same cell.
  auto set = [&](int cell, FileOperand v) { b.emit(Op::MOV, {M(cell), v}); };
  set(0, I(7)), b.emit(Op::ADD, {M(0), Fl(2.5f)});
  set(1, Fl(7)), b.emit(Op::ADD, {M(1), b.str("2")});
  set(2, I(7)), b.emit(Op::DIV, {M(2), I(2)});
  set(3, Fl(7)), b.emit(Op::MOD, {M(3), I(2)});
  set(4, I(2)), b.emit(Op::EXP, {M(4), I(10)});
  set(5, I(2)), b.emit(Op::EXP, {M(5), Fl(0.5f)});
  set(6, I(INT_MAX)), b.emit(Op::ADD, {M(6), I(1)});
  set(7, I(-7)), b.emit(Op::MOD, {M(7), I(2)});
  set(8, I(INT_MIN)), b.emit(Op::MOD, {M(8), I(-1)});
  set(9, I(5)), b.emit(Op::MOD, {M(9), I(0)});
  set(10, I(1)), b.emit(Op::SHL, {M(10), I(-1)});
  set(11, I(-8)), b.emit(Op::SHR, {M(11), I(33)});
  set(12, I(-8)), b.emit(Op::EXP, {M(12), b.str("0.5")});  // NaN as an integer is 0
  set(13, I(5)), b.emit(Op::OR, {M(13), Fl(std::nanf(""))});
  set(14, I(INT_MIN)), b.emit(Op::NEG, {M(14)});
  set(15, I(INT_MAX)), b.emit(Op::INC, {M(15)});
  set(16, I(65536)), b.emit(Op::MUL, {M(16), I(65536)});
  set(17, b.str("s")), b.emit(Op::ADD, {M(17), I(1)});
  set(18, I(12)), b.emit(Op::XOR, {M(18), I(10)}), b.emit(Op::NOT, {M(18)});
  set(19, Fl(1.5f)), b.emit(Op::SUB, {M(19), I(4)}), b.emit(Op::MUL, {M(19), b.str("2")});
  set(20, Fl(1)), b.emit(Op::DIV, {M(20), I(0)});
  set(21, I(3)), b.emit(Op::SUB, {M(21), Fl(0.5f)}), b.emit(Op::DEC, {M(21)});
  set(22, I(6)), b.emit(Op::MOV, {M(22), M(22)}), b.emit(Op::ADD, {M(22), M(22)});
  set(23, I(3)), b.emit(Op::EXP, {M(23), I(16)});
  // Constants of the same bits but another tag or sign stay apart.
  set(24, Fl(-0.0f)), set(25, Fl(0.0f)), set(26, I(0x3f800000)), b.emit(Op::MOV, {M(26), Fl(1.0f)});
  // Cell 26 holds float 1.0 from a constant with the bits 0x3f800000, and this adds the int
  // 1065353216 of those same bits. A result of 1.0 + 1065353216 shows the two constants were not
  // merged into one.
  b.emit(Op::ADD, {M(26), I(0x3f800000)});
  b.emit(Op::RET);
  vm_script& t = runT(b);
  expectFloat(t.cellAt(0), 9.5f, "int add float");
  expectFloat(t.cellAt(1), 9.0f, "float add string");
  // 7 / 2 gives 3.5 as a float even though both operands are ints.
  expectFloat(t.cellAt(2), 3.5f, "div gives float");
  expectFloat(t.cellAt(3), 7.0f, "mod on float unchanged");
  expectInt(t.cellAt(4), 1024, "int exp int");
  expectFloat(t.cellAt(5), 1.4142135f, "int exp float");
  // INT_MAX + 1 wraps to INT_MIN instead of trapping or saturating.
  expectInt(t.cellAt(6), INT_MIN, "add wraps");
  // -7 % 2 is -1: the remainder takes the sign of the destination.
  expectInt(t.cellAt(7), -1, "mod has the sign of D");
  expectInt(t.cellAt(8), 0, "INT_MIN % -1");
  // Mod by zero leaves 5 in place and writes "mod by zero" to the log, which is checked at the
  // end.
  expectInt(t.cellAt(9), 5, "mod by zero unchanged");
  // A count of -1 is taken as 31, so 1 << 31 gives INT_MIN.
  expectInt(t.cellAt(10), INT_MIN, "shl by -1 is by 31");
  // 33 & 31 is 1, and an arithmetic shift of -8 by 1 gives -4.
  expectInt(t.cellAt(11), -4, "shr arithmetic, count & 31");
  // -8 to the power 0.5 is NaN, and it is stored as int 0 because the destination is an int.
  expectInt(t.cellAt(12), 0, "NaN to int");
  expectInt(t.cellAt(13), 5, "NaN operand as int");
  expectInt(t.cellAt(14), INT_MIN, "neg wraps");
  expectInt(t.cellAt(15), INT_MIN, "inc wraps");
  // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits.
  expectInt(t.cellAt(16), 0, "mul wraps");
  expectText(t.cellAt(17), "s", "add on a string unchanged");
  // 12 ^ 10 is 6, and NOT gives ~6, which is -7.
  expectInt(t.cellAt(18), ~(12 ^ 10), "xor, not");
  // 1.5 - 4 is -2.5, and multiplying by the text "2" gives -5.0.
  expectFloat(t.cellAt(19), -5.0f, "float sub int, mul string");
  EXPECT_TRUE(std::isinf(t.cellAt(20).floatValue));
  // 3 - 0.5 turns the cell into float 2.5, and DEC then gives 1.5.
  expectFloat(t.cellAt(21), 1.5f, "int sub float, dec float");
  // After MOV of the cell onto itself, 6 + 6 gives 12, so a source that is also the destination is
  // read before it is written.
  expectInt(t.cellAt(22), 12, "aliasing mov and add");
  // 3^16 = 43046721 is above 2^24, so a float power would lose digits. The exact value proves an
  // all-int path.
  expectInt(t.cellAt(23), 43046721, "int exp int beyond a float's integers");
  // Float constants -0.0 and 0.0 compare equal, but each cell keeps its own sign.
  EXPECT_TRUE(std::signbit(t.cellAt(24).floatValue) && !std::signbit(t.cellAt(25).floatValue));
  expectFloat(t.cellAt(26), 1.0f + 1065353216.0f, "float constant, then the int of its bits");
  EXPECT_NE(logText().find("mod by zero"), std::string::npos);
}

TEST_F(Interpreter, MathFunctionsTakeDegrees) {
  ProgramBuilder b(13);
  b.func("T");
  b.emit(Op::SIN, {M(0), I(90)});
  b.emit(Op::COS, {M(1), Fl(180)});
  b.emit(Op::TAN, {M(2), I(45)});
  // The reciprocal of 0 gives 0.0 rather than infinity.
  b.emit(Op::REC, {M(3), I(0)});
  b.emit(Op::REC, {M(4), Fl(4)});
  b.emit(Op::LG, {M(5), I(100)});
  b.emit(Op::LN, {M(6), Fl(1)});
  b.emit(Op::EXPL, {M(7), I(0)});
  b.emit(Op::CH, {M(8), I(0)});
  b.emit(Op::TH, {M(9), I(0)});
  b.emit(Op::MOV, {M(10), b.str("16")});
  // SQRT reads the text "16" as a number and writes float 4 back into the same cell.
  b.emit(Op::SQRT, {M(10), M(10)});
  // Ninety degrees, converted to radians as a float, is not exactly pi/2. Its tangent is a large
  // finite negative number, and the test pins it to the nearest float.
  b.emit(Op::TAN, {M(11), I(90)});
  // The result is compared exactly with the double-precision sinh of the same float input.
  b.emit(Op::SH, {M(12), Fl(0.001f)});
  b.emit(Op::RET);
  vm_script& t = runT(b);
  expectFloat(t.cellAt(0), 1.0f, "sin 90");
  expectFloat(t.cellAt(1), -1.0f, "cos 180");
  EXPECT_NEAR(t.cellAt(2).floatValue, 1.0f, 1e-6f);
  expectFloat(t.cellAt(3), 0.0f, "rec 0");
  expectFloat(t.cellAt(4), 0.25f, "rec 4");
  expectFloat(t.cellAt(5), 2.0f, "lg");
  expectFloat(t.cellAt(6), 0.0f, "ln");
  expectFloat(t.cellAt(7), 1.0f, "expl");
  expectFloat(t.cellAt(8), 1.0f, "ch is the hyperbolic cosine");
  expectFloat(t.cellAt(9), 0.0f, "th");
  expectFloat(t.cellAt(10), 4.0f, "sqrt of a string in place");
  // The float nearest the true value, not an ulp or more off.
  EXPECT_EQ(t.cellAt(11).floatValue, -22877332.0f) << "tan of the float nearest 90 degrees";
  EXPECT_EQ(t.cellAt(12).floatValue, static_cast<float>(std::sinh(static_cast<double>(0.001f)))) << "sh near 0";
}

TEST_F(Interpreter, Strings) {
  ProgramBuilder b(16);
  b.func("T");
  // M14 is a scratch source: int 5 here, float 2.5 next, then the unset M15.
  b.emit(Op::MOV, {M(14), I(5)});
  b.emit(Op::MOV, {M(0), b.str("abc")}), b.emit(Op::CONCAT, {M(0), M(14)});
  b.emit(Op::MOV, {M(14), Fl(2.5f)});
  b.emit(Op::MOV, {M(1), b.str("abc")}), b.emit(Op::CONCAT, {M(1), M(14)});
  // M14 now copies the never-set M15, so it has no text when concatenated later.
  b.emit(Op::MOV, {M(14), M(15)});
  // On an int destination, CONCAT joins the digits and stays an int: 12 and "3" give 123.
  b.emit(Op::MOV, {M(2), I(12)}), b.emit(Op::CONCAT, {M(2), b.str("3")});
  // On a float, the text is 1.50, then "7" is appended and read back as 1.507.
  b.emit(Op::MOV, {M(3), Fl(1.5f)}), b.emit(Op::CONCAT, {M(3), b.str("7")});
  b.emit(Op::MOV, {M(4), b.str("ab")}), b.emit(Op::CONCAT, {M(4), M(4)});
  // Index 3 is one past the end of "abc", so the result is the empty text.
  b.emit(Op::GETCHAR, {M(5), b.str("abc"), I(3)});
  b.emit(Op::GETCHAR, {M(6), b.str("abc"), I(1)});
  b.emit(Op::MOV, {M(7), b.str("xyz")}), b.emit(Op::GETCHAR, {M(7), M(7), I(2)});
  b.emit(Op::MOV, {M(8), b.str("abc")}), b.emit(Op::SETCHAR, {M(8), I(1), I(0)});  // "" is integer 0 -> "0"
  b.emit(Op::MOV, {M(9), b.str("abc")}), b.emit(Op::SETCHAR, {M(9), I(1), M(15)});  // M(15) unset: no text
  // Index -1 leaves the text unchanged and logs "Error char index".
  b.emit(Op::MOV, {M(10), b.str("abc")}), b.emit(Op::SETCHAR, {M(10), I(-1), b.str("X")});
  // SETCHAR on an int destination leaves int 4 untouched.
  b.emit(Op::MOV, {M(11), I(4)}), b.emit(Op::SETCHAR, {M(11), I(0), b.str("X")});
  b.emit(Op::CONCAT, {M(12), b.str("x")});  // null destination
  // Two raw bytes that are not ASCII, concatenated with the textless M14, come back unchanged.
  b.emit(Op::MOV, {M(13), b.str("\xc4\xe3")}), b.emit(Op::CONCAT, {M(13), M(14)});
  b.emit(Op::PRINT, {b.str("printed text")});
  b.emit(Op::RET);
  vm_script& t = runT(b);
  expectText(t.cellAt(0), "abc5", "string concat int");
  // A float appended to a text is written with six decimals: 2.5 becomes "2.500000".
  expectText(t.cellAt(1), "abc2.500000", "string concat float");
  expectInt(t.cellAt(2), 123, "int concat");
  expectFloat(t.cellAt(3), 1.507f, "float concat uses two decimals");
  expectText(t.cellAt(4), "abab", "concat s, s");
  expectText(t.cellAt(5), "", "getchar past the end");
  expectText(t.cellAt(6), "b", "getchar");
  expectText(t.cellAt(7), "z", "getchar in place");
  expectText(t.cellAt(8), "a0c", "setchar with integer text");
  expectText(t.cellAt(9), "a", "setchar with no text cuts");
  expectText(t.cellAt(10), "abc", "setchar bad index");
  expectInt(t.cellAt(11), 4, "setchar on an integer");
  EXPECT_EQ(t.cellAt(12).type, OP_TYPE_NULL);
  expectText(t.cellAt(13), "\xc4\xe3", "concat of no text");
  std::string log = logText();
  EXPECT_NE(log.find("Warning: Error char index"), std::string::npos);
  EXPECT_NE(log.find("Warning: Invalid concat a string to a nonstring value, break"), std::string::npos);
  EXPECT_NE(log.find("printed text"), std::string::npos);
}

// Copies of a value share its text until one is written: a write changes
// the value written alone, never a copy, the constant or the stack cell the
// value was popped from.
TEST_F(Interpreter, SharedTextsChangeOnlyWhereWritten) {
  ProgramBuilder b(16);
  b.func("T");
  FileOperand abc = b.str("abc");
  auto mov = [&](int d, FileOperand s) { b.emit(Op::MOV, {M(d), s}); };
  // M1 shares M0's text until the append, which must leave M0 as "abc".
  mov(0, abc), mov(1, M(0)), b.emit(Op::CONCAT, {M(1), b.str("x")});
  mov(2, M(0)), b.emit(Op::SETCHAR, {M(2), I(0), b.str("X")});
  mov(3, M(0)), b.emit(Op::SETCHAR, {M(3), I(1), M(15)});  // M(15) unset: cuts
  mov(4, abc), b.emit(Op::CONCAT, {M(4), b.str("d")}), mov(5, M(4));  // 4 owns a block with room
  // Cell 4 grows in its spare room while cell 5 still shares the block. Cell 5 is then written,
  // and the expected "abcde" and "Ybcd" show each side got its own copy.
  b.emit(Op::CONCAT, {M(4), b.str("e")}), b.emit(Op::SETCHAR, {M(5), I(0), b.str("Y")});
  // A round trip through the stack before the append. The stack cell it was popped from is read
  // below and must still hold "abc".
  mov(6, abc), b.emit(Op::PUSH, {M(6)}), b.emit(Op::POP, {M(6)}), b.emit(Op::CONCAT, {M(6), b.str("y")});
  // Appending a text to itself twice: "abc" becomes "abcabc", then "abcabcabcabc". A MOV onto
  // itself in between must not lose the text.
  mov(7, abc), b.emit(Op::CONCAT, {M(7), M(7)}), mov(7, M(7)), b.emit(Op::CONCAT, {M(7), M(7)});
  // Cell 8 builds "abc" in a block of its own, and cell 9 copies it. Overwriting 8 with an int
  // must leave 9's text intact.
  mov(8, b.str("a")), b.emit(Op::CONCAT, {M(8), b.str("bc")}), mov(9, M(8)), mov(8, I(0));
  // Equal texts in two blocks, and a text against its own prefix.
  auto equal = [&](int d, FileOperand l, FileOperand r) {
    mov(d, I(1));
    int jump = b.emit(Op::JE, {l, r, Lbl(0)});
    mov(d, I(0));
    b.patch(jump, 2, b.here());
  };
  // These check equal contents in separate blocks, "abcx" against its prefix "abc", and a copy
  // against the constant it came from.
  equal(10, M(9), abc), equal(11, M(1), M(0)), equal(12, M(0), abc);
  mov(13, abc);
  b.emit(Op::RET);
  vm_script& t = runT(b);
  const std::pair<int, const char*> texts[] = {{0, "abc"},   {1, "abcx"}, {2, "Xbc"},  {3, "a"},
                                               {4, "abcde"}, {5, "Ybcd"}, {6, "abcy"}, {7, "abcabcabcabc"},
                                               {9, "abc"},   {13, "abc"}};
  for (auto [cell, text] : texts) expectText(t.cellAt(cell), text, ("cell " + std::to_string(cell)).c_str());
  expectText(t.cellAt(16 + 2), "abc", "the popped stack cell");
  expectInt(t.cellAt(8), 0, "a text overwritten by a number");
  expectInt(t.cellAt(10), 1, "equal texts of two blocks");
  expectInt(t.cellAt(11), 0, "a text and its prefix");
  expectInt(t.cellAt(12), 1, "a copy and its constant");
}

TEST(Value, CopiesMovesAndSelfWritesKeepTheirTexts) {
  vm_value a = vm_value::makeString("abc");
  vm_value copy = a;
  // The moved-from value keeps its string tag but has an empty text.
  vm_value moved = std::move(copy);
  EXPECT_EQ(copy.type, OP_TYPE_STRING);
  EXPECT_EQ(copy.textView(), "");
  const vm_value& same = a;
  // Self-assignment, self-move and setString from a view of the value's own text must all leave it
  // readable; "abc" minus its first byte gives "bc".
  a = same;
  a.assign(std::move(a));
  a.setString(a.textView().substr(1));
  EXPECT_EQ(a.textView(), "bc");
  // Appending its own text gives "bcbc". The later self-append runs after 40 bytes outgrew the
  // block, so it must read its own bytes before they move.
  a.appendText(a.textView());
  a.appendText(std::string(40, 'z'));  // outgrows the block
  a.appendText(a.textView());          // and again, from its own bytes
  std::string twice = "bcbc" + std::string(40, 'z');
  EXPECT_EQ(a.textView(), twice + twice);
  moved.setInt(3);
  // moved takes a copy of "kept" and must still hold it after the source is cleared.
  copy = vm_value::makeString("kept");
  moved = copy;
  copy.clear();
  EXPECT_EQ(moved.textView(), "kept");
  EXPECT_EQ(vm_value::makeString("").textView(), "");
}

TEST_F(Interpreter, EveryComparisonReportsThroughTheHost) {
  struct Case {
    Op op;
    FileOperand a, b;
    bool jumps;
    const char* label;
  };
  ProgramBuilder b(2);
  float nan = std::nanf("");
  // Per these cases, an unset operand is neither equal nor unequal, NaN is only unequal, strings
  // do not order, and JL against a float converts B to int, so 2 < 2.5 is false.
  const Case cases[] = {
      {Op::JE, I(3), I(3), true, "je int"},
      {Op::JE, I(3), b.str("3"), true, "je int string"},
      {Op::JE, Fl(1), I(1), true, "je float int"},
      {Op::JE, b.str("ab"), b.str("ab"), true, "je strings"},
      {Op::JE, b.str("ab"), b.str("ac"), false, "je different strings"},
      {Op::JE, b.str("5"), I(5), true, "je string int text"},
      {Op::JE, M(1), I(0), false, "je unset"},
      {Op::JNE, M(1), I(0), false, "jne unset"},
      {Op::JNE, b.str("ab"), b.str("ac"), true, "jne strings"},
      {Op::JNE, Fl(nan), Fl(nan), true, "jne nan"},
      {Op::JE, Fl(nan), Fl(nan), false, "je nan"},
      {Op::JG, I(3), I(2), true, "jg"},
      {Op::JG, I(2), I(3), false, "jg false"},
      {Op::JG, Fl(2.5f), I(2), true, "jg float int"},
      {Op::JL, I(2), Fl(2.5f), false, "jl int float converts B"},
      {Op::JL, I(-1), I(0), true, "jl"},
      {Op::JGE, I(2), I(2), true, "jge"},
      {Op::JLE, I(3), I(2), false, "jle"},
      {Op::JLE, Fl(nan), I(0), false, "jle nan"},
      {Op::JG, b.str("b"), b.str("a"), false, "jg string"},
  };
  b.func("T");
  for (const Case& c : cases) {
    // If the branch is taken, control lands past the fallthrough block. Either path pushes the
    // label and then 1 only when the path taken matches c.jumps, so a wrong branch reaches htCheck
    // as a 0.
    int jump = b.emit(c.op, {c.a, c.b, Lbl(0)});
    b.emit(Op::PUSHHPARAM, {b.str(c.label)});
    b.emit(Op::PUSHHPARAM, {I(c.jumps ? 0 : 1)});
    int skip = b.emit(Op::JMP, {Lbl(0)});
    // Operand 2 of the conditional jump and operand 0 of JMP are the label slots being patched.
    b.patch(jump, 2, b.here());
    b.emit(Op::PUSHHPARAM, {b.str(c.label)});
    b.emit(Op::PUSHHPARAM, {I(c.jumps ? 1 : 0)});
    b.patch(skip, 0, b.here());
    b.emit(Op::CALLHOST, {b.host("htCheck")});
  }
  int self = b.here();
  b.emit(Op::JMP, {Lbl(self)});  // a jump to itself goes on
  b.emit(Op::PUSHHPARAM, {b.str("after self jump")});
  b.emit(Op::CALLHOST, {b.host("HTRECORD")});
  b.emit(Op::RET);
  runT(b);
  // One call per case plus the HTRECORD after the self-jump, which shows a jump to itself does not
  // hang or stop the function.
  EXPECT_EQ(record().calls, static_cast<int>(std::size(cases)) + 1);
  EXPECT_TRUE(record().failures.empty()) << ::testing::PrintToString(record().failures);
  EXPECT_EQ(record().values, std::vector<std::string>{"after self jump"});
}

TEST_F(Interpreter, CallsPassArgumentsLastPushedFirst) {
  ProgramBuilder b(4);
  // SUB2(p0, p1) in listing order: returns p0 - p1 through _RETVAL.
  int sub2 = b.func("SUB2", 2, 1);
  b.emit(Op::MOV, {M(local(0)), M(param(1, 0))});
  b.emit(Op::SUB, {M(local(0)), M(param(1, 1))});
  b.emit(Op::MOV, {RV(), M(local(0))});
  b.emit(Op::RET);
  b.func("T");
  b.emit(Op::PUSH, {I(10)});
  b.emit(Op::PUSH, {I(3)});
  b.emit(Op::CALL, {Fn(sub2)});
  b.emit(Op::MOV, {M(0), RV()});
  b.emit(Op::RET);
  vm_script& t = load(b);
  // The stack top before any call; each call below must leave it where it was.
  int top = t.top();
  ASSERT_TRUE(t.callFunc("t"));
  // 10 is pushed first and 3 last, so p0 is 3, and SUB2 returns 3 - 10 = -7.
  expectInt(t.cellAt(0), 3 - 10, "script call");
  // The game pushes in source order too: the last pushed is the first parameter.
  group_->pushIntParam(thread_, 10);
  group_->pushIntParam(thread_, 3);
  // Upper-case SUB2 is found under the lower-case name.
  ASSERT_TRUE(group_->callFunc(thread_, "sub2"));
  expectInt(t.retval(), 3 - 10, "host call");
  EXPECT_EQ(t.top(), top);
  EXPECT_TRUE(group_->callFunc(thread_, "Sub2"));  // any case; missing arguments are null
  EXPECT_EQ(t.retval().type, OP_TYPE_NULL);
  EXPECT_EQ(t.top(), top);
}

TEST_F(Interpreter, RecursionInTailPositionKeepsTheCallersRet) {
  ProgramBuilder b(2);
  // DOWN(n): if n <= 0 { g0 += 1; ret } else { push n - 1; call DOWN; ret }
  int down = b.func("DOWN", 1, 1);
  // Forward jump to the base case, patched once its address is known.
  int test = b.emit(Op::JLE, {M(param(1, 0)), I(0), Lbl(0)});
  b.emit(Op::MOV, {M(local(0)), M(param(1, 0))});
  b.emit(Op::DEC, {M(local(0))});
  b.emit(Op::PUSH, {M(local(0))});
  b.emit(Op::CALL, {Fn(down)});
  b.emit(Op::RET);
  b.patch(test, 2, b.here());
  b.emit(Op::INC, {M(0)});
  b.emit(Op::RET);
  b.func("T");
  b.emit(Op::MOV, {M(0), I(0)});
  b.emit(Op::MOV, {M(1), I(0)});
  b.emit(Op::PUSH, {I(5)});
  b.emit(Op::CALL, {Fn(down)});
  b.emit(Op::INC, {M(1)});
  b.emit(Op::RET);
  vm_script& t = load(b);
  int top = t.top();
  ASSERT_TRUE(t.callFunc("T"));
  // DOWN(5) recurses down to n = 0, so the base case runs only once. Each level's RET returns to
  // the level above it, so T's INC after the call also runs once.
  expectInt(t.cellAt(0), 1, "base case ran once");
  expectInt(t.cellAt(1), 1, "the outer caller resumed once");
  EXPECT_EQ(t.top(), top);
}

TEST_F(Interpreter, ArrayIndicesAreCheckedAtRunTime) {
  // Cells 1..3 form the global array, cell 5 holds the index, and cell 0 holds 99 as a marker that
  // shows any stray read or write.
  ProgramBuilder b(8, 64);
  // Global array at 1..3, index variable at 5, marker in cell 0.
  b.func("T", 0, 4);  // local array at -3 downward (-3, -4, -5)
  b.emit(Op::MOV, {M(0), I(99)});
  b.emit(Op::MOV, {M(5), I(2)});
  // Base 1 plus index 2 gives cell 3.
  b.emit(Op::MOV, {Arr(1, 5), I(42)});      // cell 3
  b.emit(Op::MOV, {M(5), I(-2)});
  // Base 1 plus index -2 is cell -1, outside the stack, so the read yields cell 0's 99 and the
  // following write is dropped.
  b.emit(Op::MOV, {M(6), Arr(1, 5)});       // cell -1: reads cell 0
  b.emit(Op::MOV, {Arr(1, 5), I(7)});       // write dropped
  b.emit(Op::MOV, {M(5), I(INT_MAX)});
  b.emit(Op::MOV, {M(7), Arr(1, 5)});       // far beyond: reads cell 0
  b.emit(Op::MOV, {M(local(0)), I(1)});     // local index variable
  // Index 1 from base -3 lands on -4, which is read back through local(2).
  b.emit(Op::MOV, {Arr(-3, local(0)), I(11)});  // -4
  b.emit(Op::MOV, {M(4), M(local(2))});
  b.emit(Op::MOV, {M(5), I(INT_MIN)});
  b.emit(Op::MOV, {Arr(-3, 5), I(1)});      // -3 - INT_MIN overflows 32 bits: dropped
  b.emit(Op::MOV, {M(2), M(5000)});         // beyond the stack: cell 0
  b.emit(Op::RET);
  vm_script& t = runT(b);
  expectInt(t.cellAt(3), 42, "element 2");
  expectInt(t.cellAt(6), 99, "negative index reads cell 0");
  expectInt(t.cellAt(7), 99, "huge index reads cell 0");
  expectInt(t.cellAt(4), 11, "local array counts downward");
  expectInt(t.cellAt(2), 99, "stack index beyond the stack");
  expectInt(t.cellAt(0), 99, "dropped writes leave cell 0 alone");
  EXPECT_NE(logText().find("outside the stack dropped"), std::string::npos);
}

// Frame cells are read without a check when they lie within the padding
// below cell 0 (a frame below cell 0 only comes from a hand-made file);
// deeper ones, and arrays based there, take the checked path.
TEST_F(Interpreter, FrameCellsBelowTheStackStaySafe) {
  // The function's frame starts above cell 0, so negative frame offsets below reach under it.
  ProgramBuilder b(4, 8192);
  b.func("T", 0, 1);  // frame base 6: cell -100 lies below cell 0
  b.emit(Op::MOV, {M(0), I(99)});
  b.emit(Op::MOV, {M(1), M(-5000)});                  // beyond the padding: reads cell 0
  b.emit(Op::MOV, {M(-5000), I(5)});                  // dropped
  // Cell -100 lies in the padding: it reads a null cell of its own, and the write after it does
  // not reach cell 0.
  b.emit(Op::MOV, {M(2), M(-100)});                   // within the padding: a cell of its own
  b.emit(Op::MOV, {M(-100), I(7)});
  b.emit(Op::MOV, {M(local(0)), I(0)});
  b.emit(Op::MOV, {M(3), Arr(-5000, local(0))});      // array based beyond the padding
  b.emit(Op::RET);
  vm_script& t = runT(b);
  expectInt(t.cellAt(1), 99, "far frame cell reads cell 0");
  EXPECT_EQ(t.cellAt(2).type, OP_TYPE_NULL);
  expectInt(t.cellAt(3), 99, "far array reads cell 0");
  expectInt(t.cellAt(0), 99, "no write reached cell 0");
  EXPECT_NE(logText().find("outside the stack dropped"), std::string::npos);
}

TEST_F(Interpreter, HostCallsAndNestedArguments) {
  ProgramBuilder b(6);
  b.func("T");
  b.emit(Op::PUSHHPARAM, {I(3)}), b.emit(Op::PUSHHPARAM, {I(4)});
  // The lower-case name resolves to the same host function as htAdd2: 3 + 4 = 7.
  b.emit(Op::CALLHOST, {b.host("htadd2")}), b.emit(Op::MOV, {M(0), RV()});
  // htAdd2(1, htAdd2(2, 3)) as compiled: the outer argument waits in a cell
  // while the inner call runs.
  b.emit(Op::MOV, {M(5), I(1)});
  b.emit(Op::PUSHHPARAM, {I(2)}), b.emit(Op::PUSHHPARAM, {I(3)});
  b.emit(Op::CALLHOST, {b.host("HTADD2")});
  // The inner call returned 2 + 3 = 5, and pushing the waiting 1 with it gives 6.
  b.emit(Op::PUSHHPARAM, {M(5)});
  b.emit(Op::PUSHHPARAM, {RV()});
  b.emit(Op::CALLHOST, {b.host("htAdd2")}), b.emit(Op::MOV, {M(1), RV()});
  b.emit(Op::CALLHOST, {b.host("htGetStr")}), b.emit(Op::MOV, {M(2), RV()});
  // _RETVAL is set to 9 before the unknown call, so the 0 read afterwards shows the call replaced
  // it.
  b.emit(Op::MOV, {RV(), I(9)});
  b.emit(Op::PUSHHPARAM, {I(1)});
  // The unknown name is logged in upper case. Its pushed argument is left over and is gone by the
  // end of the call.
  b.emit(Op::CALLHOST, {b.host("htMissing")}), b.emit(Op::MOV, {M(3), RV()});
  b.emit(Op::PUSHHPARAM, {Fl(2.5f)});
  // htRecord logs its float argument as "2.500000" and gives no result, which reads as 0.
  b.emit(Op::CALLHOST, {b.host("htRecord")}), b.emit(Op::MOV, {M(4), RV()});
  b.emit(Op::RET);
  vm_script& t = runT(b);
  expectInt(t.cellAt(0), 7, "host result");
  expectInt(t.cellAt(1), 6, "nested host call");
  expectText(t.cellAt(2), "host", "string result");
  expectInt(t.cellAt(3), 0, "unknown host gives 0");
  expectInt(t.cellAt(4), 0, "no result gives 0");
  EXPECT_EQ(record().values, std::vector<std::string>{"2.500000"});
  EXPECT_NE(logText().find("vm_script::callHostAPIFunc: Error calling host API function: HTMISSING"),
            std::string::npos);
  EXPECT_EQ(t.hostArgCount(), 0u);  // leftovers go when the call ends
}

TEST_F(Interpreter, RandomWithEqualBounds) {
  ProgramBuilder b(2);
  b.func("T");
  b.emit(Op::MOV, {M(0), b.str("5")});
  // The upper bound is cell 0 itself, whose text "5" is read as 5, so the bounds are equal and the
  // result is 5.
  b.emit(Op::RANDOM_INT, {M(0), I(5), M(0)});
  b.emit(Op::RANDOM_FLOAT, {M(1), Fl(2.5f), Fl(2.5f)});
  b.emit(Op::RET);
  vm_script& t = runT(b);
  expectInt(t.cellAt(0), 5, "randomInt");
  expectFloat(t.cellAt(1), 2.5f, "randomFloat");
}

TEST_F(Interpreter, PauseHoldsTheCaller) {
  ProgramBuilder b(1);
  b.func("T");
  b.emit(Op::PAUSE, {I(40)});
  b.emit(Op::MOV, {M(0), I(1)});
  b.emit(Op::RET);
  vm_script& t = load(b);
  // A monotonic clock measures at least 40 ms, which shows PAUSE blocks callFunc rather than
  // returning early.
  std::uint64_t start = engine::monotonicMillis();
  ASSERT_TRUE(t.callFunc("T"));
  EXPECT_GE(engine::monotonicMillis() - start, 40u);
  expectInt(t.cellAt(0), 1, "after the pause");
}
