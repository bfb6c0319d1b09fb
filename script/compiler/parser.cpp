// The script parser: statements, blocks, declarations and control flow.
#include "script/compiler/parser.h"

#include <algorithm>
#include <climits>

#include "script/runtime/number_text.h"
#include "script/compiler/optimiser.h"

namespace script {

namespace {

// Parameter lists are limited to 31 names of at most 63 characters each.
constexpr std::size_t kMaxParameters = 31;
// Any longer parameter name is refused with "Identifier expected", the same message as for a
// missing name.
constexpr std::size_t kMaxParameterName = 63;

// The instruction of an assignment operator, or nullopt.
std::optional<Op> assignmentOp(int index, bool allowConcat) {
  // Maps each assignment operator to the instruction that combines the target with the popped
  // value; plain '=' becomes MOV. Concatenation is offered only when allowConcat is set:
  // parseAssignment passes true, parseForStep false, so a for step using the concat operator is
  // reported as an illegal assignment operator.
  switch (index) {
    case kOpAssign: return Op::MOV;
    case kOpAddAssign: return Op::ADD;
    case kOpSubAssign: return Op::SUB;
    case kOpMulAssign: return Op::MUL;
    case kOpDivAssign: return Op::DIV;
    case kOpModAssign: return Op::MOD;
    case kOpExpAssign: return Op::EXP;
    case kOpAndAssign: return Op::AND;
    case kOpOrAssign: return Op::OR;
    case kOpXorAssign: return Op::XOR;
    case kOpShlAssign: return Op::SHL;
    case kOpShrAssign: return Op::SHR;
    case kOpConcat: return allowConcat ? std::optional<Op>(Op::CONCAT) : std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

// Starts in global scope with the lexer at the first line. The first statement is parsed before
// End is tested, so an empty source fails with "Unexpected end of file". Each later round consumes
// one token to test for End and rewinds so the statement sees its first token again.
bool Parser::parse() {
  lex_.reset(&s_.lines);
  s_.success = true;
  s_.currentFunction = -1;
  parseStatement();
  while (next() != TokenKind::End) {
    lex_.rewind();
    parseStatement();
  }
  // Every function is optimised here, or has been as its definition closed; any failure kept
  // during that is thrown from this call.
  optimiseProgram(s_);
  return s_.success;
}

// statement -> ';' | identifier-statement | var | host | func | struct | '#' define
//            | if | while | for | break | continue | return | print | prefix-inc | block
void Parser::parseStatement() {
  Nesting nesting(*this);
  // A lone ';' is an empty statement; peeking keeps the first token unread for the switch below.
  if (lex_.peekChar() == ';') {
    next();
    return;
  }
  // The statement's first token is consumed here, so each handler starts with it current;
  // parsePrefixIncrement, for instance, reads the operator from it.
  switch (next()) {
    case TokenKind::Identifier: return parseIdentifierStatement();
    case TokenKind::Var: return parseVar();
    case TokenKind::Host: return parseHost();
    case TokenKind::Func: return parseFunc();
    case TokenKind::Struct: return parseStructDefinition();
    case TokenKind::Hash: return parseDefine();
    case TokenKind::If: return parseIf();
    case TokenKind::While: return parseWhile();
    case TokenKind::For: return parseFor();
    case TokenKind::Break: return parseBreakContinue(true);
    case TokenKind::Continue: return parseBreakContinue(false);
    case TokenKind::Return: return parseReturn();
    case TokenKind::Print: return parsePrint();
    case TokenKind::Operator: return parsePrefixIncrement();
    case TokenKind::OpenBrace: return parseBlock();
    case TokenKind::End: error("Unexpected end of file");
    default: error("Unexpected input");
  }
}

// Names resolve as variables, then structs, then functions.
void Parser::parseIdentifierStatement() {
  std::string name = lex_.textString();
  // A visible variable wins over a struct or function of the same name.
  if (const SymbolRecord* symbol = visibleSymbol(name)) return parseAssignment(symbol->index);
  if (const StructRecord* record = t_.findStruct(name)) return parseStructVariable(*record);
  if (const FunctionRecord* function = t_.findFunction(name)) {
    std::int32_t index = function->index;
    // The source line is noted before the call's code so it precedes that code.
    note();
    call(index, false);
    expect(TokenKind::Semicolon, "; expected");
    return;
  }
  error("Invalid identifier");
}

// block -> '{' statement* '}'
void Parser::parseBlock() {
  // parseFunc consumes the function's own '{' before calling this, and nested blocks arrive
  // through parseStatement, so here only statements and the closing '}' remain.
  if (s_.currentFunction < 0) error("Code blocks illegal in global scope");
  while (lex_.peekChar() != '}') parseStatement();
  expect(TokenKind::CloseBrace, "} expected");
}

// var -> 'var' identifier [ '[' integer ']' ] [ '=' additive ] ';'
void Parser::parseVar() {
  // PreviousToken makes the error report the line of the token before the offending one.
  if (next() != TokenKind::Identifier) error("Identifier expected", ErrorLine::PreviousToken);
  std::string name = declaredName();
  std::int32_t size = 1;
  if (lex_.peekChar() == '[') {
    next();
    if (next() != TokenKind::Integer) error("Integer expected", ErrorLine::PreviousToken);
    // Digits only, refused beyond 32 bits; zero passes here and is refused by the next check, so
    // "var a[0];" fails.
    size = checkedInteger(lex_.text());
    if (size < 1) error("Integer expected", ErrorLine::PreviousToken);
    expect(TokenKind::CloseBracket, "] expected");
  }
  // The symbol exists before its initialiser is parsed, so the initialiser can already see the new
  // name.
  std::int32_t index = declareSymbol(name, size, SymbolKind::Variable);
  if (lex_.peekChar() == '=') {
    // A '=' peek also matches operators that merely start with '=', so anything other than plain
    // assignment is rewound and left for the "; expected" check.
    if (next() == TokenKind::Operator && lex_.operatorIndex() == kOpAssign) {
      if (s_.currentFunction >= 0) {
        // additive leaves its value on the stack; it is popped into temporary t0 and then moved
        // into the variable.
        additive();
        emit(Op::POP, t0());
        emit(Op::MOV, Operand::variable(index), t0());
      } else {
        // A global's initialiser has no effect: no code exists outside functions.
        while (next() != TokenKind::Semicolon && lex_.kind() != TokenKind::End) {
        }
        // The skip stops on ';' or End; rewinding lets the final expect consume the ';' or report
        // its absence.
        lex_.rewind();
      }
    } else {
      lex_.rewind();
    }
  }
  expect(TokenKind::Semicolon, "; expected");
}

// host -> 'host' identifier '(' [ identifier { ',' identifier } ] ')' ';'
void Parser::parseHost() {
  if (next() != TokenKind::Identifier) error("Identifier expected", ErrorLine::PreviousToken);
  // A negative index means the name is already a function.
  std::int32_t index = t_.addFunction(declaredName(), FunctionKind::Host);
  if (index < 0) error("HostAPI redefinition");
  expect(TokenKind::OpenParen, "( expected");
  // Host parameter names are only counted; none becomes a symbol.
  std::int32_t count = 0;
  if (lex_.peekChar() != ')') {
    for (;;) {
      if (next() != TokenKind::Identifier) error("Identifier expected", ErrorLine::PreviousToken);
      ++count;
      if (lex_.peekChar() == ')') break;
      expect(TokenKind::Comma, ", expected");
    }
  }
  expect(TokenKind::CloseParen, ") expected");
  t_.setParameterCount(index, count);
  expect(TokenKind::Semicolon, "; expected");
}

// func -> 'func' identifier '(' [ identifier { ',' identifier } ] ')' block
void Parser::parseFunc() {
  // currentFunction is non-negative only while a function body is being parsed.
  if (s_.currentFunction >= 0) error("Nested functions illegal");
  if (next() != TokenKind::Identifier) error("Identifier expected", ErrorLine::PreviousToken);
  std::string name = declaredName();
  std::int32_t index = t_.addFunction(name, FunctionKind::Script);
  if (index < 0) error("Function redefinition");
  // The entry point is matched ignoring ASCII case, so "_main" also counts.
  bool isMain = equalsIgnoreAsciiCase(name, "_MAIN");
  if (isMain) {
    s_.hasMain = true;
    s_.mainIndex = index;
  }
  // Set before the body so emit, note, label and declareSymbol all target this function.
  s_.currentFunction = index;
  expect(TokenKind::OpenParen, "( expected");
  parseFuncParameters(index, isMain);
  expect(TokenKind::CloseParen, ") expected");
  expect(TokenKind::OpenBrace, "{ expected");
  parseBlock();
  // Reset before optimising so statements after the definition are global again.
  s_.currentFunction = -1;
  optimiseParsedFunction(s_, index);
}

// A global may not take a name that a local already has: the listing puts
// globals first, and the assembler would bind the local's uses to the global.
std::int32_t Parser::declareSymbol(std::string_view name, std::int32_t size, SymbolKind kind) {
  // Only global declarations are checked against every scope's names; a local clash is left to
  // addSymbol's own refusal.
  if (s_.currentFunction < 0 && t_.nameUsed(name)) error("Identifier redefinition");
  std::int32_t index = t_.addSymbol(name, size, s_.currentFunction, kind);
  if (index < 0) error("Identifier redefinition");
  return index;
}

std::string Parser::declaredName() {
  // The rejected name is quoted in the message.
  if (isListingWord(lex_.text())) error("Reserved identifier: " + lex_.textString());
  return lex_.textString();
}

// Parameters are listed last-first, each one even when a global of that name
// hides it, so callers and the frame agree on the count.
void Parser::parseFuncParameters(std::int32_t function, bool isMain) {
  // An empty list returns before setParameterCount is called, leaving whatever count addFunction
  // gave.
  if (lex_.peekChar() == ')') return;
  if (isMain) error("_Main () cannot accept parameters");
  std::vector<std::string> names;
  for (;;) {
    if (next() != TokenKind::Identifier) error("Identifier expected", ErrorLine::PreviousToken);
    // Checked before the push, so the 32nd name is the one refused.
    if (names.size() >= kMaxParameters) error("Too many parameters");
    if (lex_.text().size() > kMaxParameterName) error("Identifier expected", ErrorLine::PreviousToken);
    // Duplicates are compared ignoring ASCII case, so "func f(a, A)" is a redefinition.
    for (const std::string& earlier : names) {
      if (equalsIgnoreAsciiCase(earlier, lex_.text())) error("Identifier redefinition");
    }
    names.push_back(declaredName());
    if (lex_.peekChar() == ')') break;
    expect(TokenKind::Comma, ", expected");
  }
  t_.setParameterCount(function, std::int32_t(names.size()));
  // For f(a, b, c) the symbols are appended c, b, a; appendSymbol is used rather than
  // declareSymbol, so no redefinition check applies.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    t_.appendSymbol(*it, 1, function, SymbolKind::Parameter);
  }
}

// if -> 'if' '(' condition ')' statement [ 'else' statement ]
void Parser::parseIf() {
  if (s_.currentFunction < 0) error("if illegal in global scope");
  note();
  // The condition entry holds the true label first and the false label second; condition() emits
  // jumps to these.
  std::int32_t falseLabel = t_.nextLabel();
  std::int32_t trueLabel = t_.nextLabel();
  s_.conditionStack.push_back({trueLabel, falseLabel, 0});
  expect(TokenKind::OpenParen, "( expected");
  condition();
  expect(TokenKind::CloseParen, ") expected");
  // Popped before the true label is placed, so the body's own conditions see only their own
  // entries.
  s_.conditionStack.pop_back();
  label(trueLabel);
  parseStatement();
  // One token of lookahead for else; an inner if has already taken its else, so an else binds to
  // the nearest if.
  if (next() == TokenKind::Else) {
    std::int32_t endLabel = t_.nextLabel();
    // Ends the then-branch so it skips over the else statement.
    emit(Op::JMP, Operand::jumpTarget(endLabel));
    label(falseLabel);
    parseStatement();
    label(endLabel);
  } else {
    lex_.rewind();
    label(falseLabel);
  }
}

// The loop condition's "holds" label is the body start, made only when a
// comparison before "||" needs it, so that the body runs.
void Parser::loopCondition(std::int32_t endLabel) {
  // The holds label starts as kLazyLabel and condition() may replace it with a real label number.
  s_.conditionStack.push_back({kLazyLabel, endLabel, 1});
  condition();
  // Copied before the pop, since the stack's back element would otherwise be gone.
  JumpRecord record = s_.conditionStack.back();
  s_.conditionStack.pop_back();
  if (record.first != kLazyLabel) label(record.first);
}

// while -> 'while' '(' condition ')' statement
void Parser::parseWhile() {
  if (s_.currentFunction < 0) error("Statement illegal in global scope");
  note();
  std::int32_t start = t_.nextLabel();
  std::int32_t end = t_.nextLabel();
  label(start);
  // continue jumps to the first label, which re-tests the condition, and break to the second, past
  // the loop.
  s_.blockStack.push_back({start, end, 1});
  expect(TokenKind::OpenParen, "( expected");
  loopCondition(end);
  expect(TokenKind::CloseParen, ") expected");
  parseStatement();
  s_.blockStack.pop_back();
  // Back to the condition; a false condition reaches end.
  emit(Op::JMP, Operand::jumpTarget(start));
  label(end);
}

// for -> 'for' '(' target '=' expression ';' condition ';' step ')' statement
// The step's code is moved after the body, so break, continue and return in
// the body leave nothing on the stack.
void Parser::parseFor() {
  if (s_.currentFunction < 0) error("for illegal in global scope");
  note();
  expect(TokenKind::OpenParen, "( expected");
  if (next() != TokenKind::Identifier) error("Identifier expected", ErrorLine::PreviousToken);
  std::string variable = lex_.textString();
  // The loop variable must already be declared and visible.
  const SymbolRecord* symbol = visibleSymbol(variable);
  if (!symbol) error("undefined variable");
  std::int32_t index = symbol->index;
  bool indexed = parseTargetIndex(index, "Invalid array", "Invalid array index", "Array must be indexed");
  if (next() != TokenKind::Operator || lex_.operatorIndex() != kOpAssign) {
    error("= expected", ErrorLine::PreviousToken);
  }
  expression();
  expect(TokenKind::Semicolon, "; expected");
  // The value was pushed last, so it is popped first into t0; an index pushed before it is then
  // popped into t1.
  emit(Op::POP, t0());
  if (indexed) emit(Op::POP, t1());
  emit(Op::MOV, cellOf(index, indexed, t1()), t0());

  std::int32_t start = t_.nextLabel();
  std::int32_t end = t_.nextLabel();
  label(start);
  s_.blockStack.push_back({start, end, 2});
  loopCondition(end);
  expect(TokenKind::Semicolon, "; expected");
  // The code list is looked up again after the body: a declaration in the
  // body may grow the function table and move every list.
  std::size_t stepBegin = currentCode()->size();
  parseForStep(variable);
  ICodeList* code = currentCode();
  ICodeList step(std::make_move_iterator(code->begin() + std::ptrdiff_t(stepBegin)),
                 std::make_move_iterator(code->end()));
  code->resize(stepBegin);
  expect(TokenKind::CloseParen, ") expected");
  parseStatement();
  code = currentCode();
  // Appended after the body's code, ahead of the jump back to start.
  code->insert(code->end(), std::make_move_iterator(step.begin()), std::make_move_iterator(step.end()));
  s_.blockStack.pop_back();
  emit(Op::JMP, Operand::jumpTarget(start));
  label(end);
}

// step -> ( '++' | '--' ) target | target assignment-operator expression
void Parser::parseForStep(const std::string& variable) {
  std::optional<Op> op;
  // A leading operator makes this a prefix step; otherwise the current token must already be the
  // variable.
  bool prefix = next() == TokenKind::Operator;
  if (prefix) {
    if (isOperator(kOpIncrement)) op = Op::INC;
    else if (isOperator(kOpDecrement)) op = Op::DEC;
    else error("Illegal assignment operator in \"for\" loop");
    next();
  }
  // Whatever does not spell the loop's variable, a missing step included.
  if (lex_.kind() != TokenKind::Identifier || lex_.text() != variable) error("Different \"for\" variable");
  // Non-null: the header already found a symbol under this same spelling.
  std::int32_t index = visibleSymbol(variable)->index;
  bool indexed = parseTargetIndex(index, "Invalid array", "Invalid array index", "Array must be indexed");
  if (prefix) {
    // An indexed target's offset is on the stack and goes into t0 for the cell.
    if (indexed) emit(Op::POP, t0());
    emit(*op, cellOf(index, indexed, t0()));
    return;
  }
  if (next() != TokenKind::Operator || !(op = assignmentOp(lex_.operatorIndex(), false)))
    error("Illegal assignment operator in \"for\" loop");
  expression();
  emit(Op::POP, t0());
  if (indexed) emit(Op::POP, t1());
  emit(*op, cellOf(index, indexed, t1()), t0());
}

// break -> 'break' ';'   continue -> 'continue' ';'
void Parser::parseBreakContinue(bool isBreak) {
  // An empty block stack means no enclosing while or for.
  if (s_.blockStack.empty())
    error(isBreak ? "break illegal outside loops" : "continue illegal outside loops");
  note();
  expect(TokenKind::Semicolon, "; expected");
  const JumpRecord& loop = s_.blockStack.back();
  // break goes to the loop's end label, continue to its start label.
  emit(Op::JMP, Operand::jumpTarget(isBreak ? loop.second : loop.first));
}

// return -> 'return' [ expression ] ';'
void Parser::parseReturn() {
  if (s_.currentFunction < 0) error("return illegal in global scope");
  note();
  // _Main leaves through EXIT with its value in t0; every other function pops into _RetVal and
  // uses RET.
  bool isMain = s_.hasMain && s_.currentFunction == s_.mainIndex;
  if (lex_.peekChar() != ';') {
    expression();
    emit(Op::POP, isMain ? t0() : Operand::retVal());
  } else if (isMain) {
    // A bare return in _Main exits with 0.
    emit(Op::MOV, t0(), Operand::integer(0));
  }
  if (isMain) emit(Op::EXIT, t0());
  else emit(Op::RET);
  expect(TokenKind::Semicolon, "; expected");
}

// assignment -> target ( '++' | '--' ) ';' | target assignment-operator expression ';'
void Parser::parseAssignment(std::int32_t symbol) {
  if (s_.currentFunction < 0) error("Assignment illegal in global scope");
  note();
  bool indexed = parseTargetIndex(symbol, "Invalid Array", "Invalid Expression", "Array must be indexed");
  TokenKind kind = next();
  // The ++ and -- tests read the token just consumed into kind.
  if (isOperator(kOpIncrement) || isOperator(kOpDecrement)) {
    if (indexed) emit(Op::POP, t0());
    emit(isOperator(kOpIncrement) ? Op::INC : Op::DEC, cellOf(symbol, indexed, t0()));
    expect(TokenKind::Semicolon, "; expected");
    return;
  }
  // A statement like "x;" is refused here.
  if (kind == TokenKind::Semicolon) error("; unexpected");
  std::optional<Op> op;
  if (kind != TokenKind::Operator || !(op = assignmentOp(lex_.operatorIndex(), true)))
    error("Illegal assignment operator");
  expression();
  expect(TokenKind::Semicolon, "; expected");
  emit(Op::POP, t0());
  if (indexed) emit(Op::POP, t1());
  // As in parseFor, t0 holds the value and t1 the index, and the instruction writes the result
  // into the target cell.
  emit(*op, cellOf(symbol, indexed, t1()), t0());
}

// prefix-inc -> ( '++' | '--' ) identifier ';'
void Parser::parsePrefixIncrement() {
  note();
  if (!isOperator(kOpIncrement) && !isOperator(kOpDecrement)) error("Invalid Forward Operator");
  // Only a plain variable is accepted: no index is parsed, so "++a[1];" stops at '[' with ";
  // expected".
  Op op = isOperator(kOpIncrement) ? Op::INC : Op::DEC;
  if (next() != TokenKind::Identifier) error("Identifier expected", ErrorLine::PreviousToken);
  const SymbolRecord* symbol = visibleSymbol(lex_.text());
  if (!symbol) error("Undefined variable");
  emit(op, Operand::variable(symbol->index));
  expect(TokenKind::Semicolon, "; expected");
}

// target-index -> '.' member-path | '[' expression ']' ; pushes the cell
// offset and returns true when present.
bool Parser::parseTargetIndex(std::int32_t symbol, const char* arrayMessage, const char* emptyMessage,
                              const char* unindexedMessage, const char* dotMessage) {
  const SymbolRecord record = *t_.symbolAt(symbol);
  char c = lex_.peekChar();
  if (c == '.') {
    // dotMessage is not passed by any caller here, so its default argument applies.
    if (record.kind != SymbolKind::StructVariable) error(dotMessage);
    parseMemberPath(record);
    return true;
  }
  if (c == '[') {
    // A one-cell symbol cannot be subscripted.
    if (record.size <= 1) error(arrayMessage);
    next();
    if (lex_.peekChar() == ']') error(emptyMessage);
    valueSubexpression(&Parser::expression);
    expect(TokenKind::CloseBracket, "] expected");
    return true;
  }
  // An array named without an index is refused; a one-cell target returns false and pushes
  // nothing.
  if (record.size > 1) error(unindexedMessage);
  return false;
}

// A one-cell struct variable is its own plain cell, so member access assembles.
Operand Parser::cellOf(std::int32_t symbol, bool indexed, const Operand& indexTemp) const {
  // For var a[4], a[i] yields an element operand of a indexed by the temporary; a one-cell target
  // stays a plain variable even when indexed.
  if (!indexed || t_.symbolAt(symbol)->size <= 1) return Operand::variable(symbol);
  return Operand::elementVar(symbol, indexTemp.value);
}

ICodeList* Parser::currentCode() {
  // Null when functionAt finds no record for currentFunction.
  FunctionRecord* function = t_.functionAt(s_.currentFunction);
  return function ? &function->code : nullptr;
}

std::int32_t Parser::emit(Op op) { return t_.addInstruction(s_.currentFunction, op); }

std::int32_t Parser::emit(Op op, const Operand& a) { return t_.addInstruction(s_.currentFunction, op, &a, 1); }

std::int32_t Parser::emit(Op op, const Operand& a, const Operand& b) {
  // The operands are copied into a local array and passed as pointer and count.
  const Operand operands[] = {a, b};
  return t_.addInstruction(s_.currentFunction, op, operands, 2);
}

std::int32_t Parser::emit(Op op, const Operand& a, const Operand& b, const Operand& c) {
  const Operand operands[] = {a, b, c};
  return t_.addInstruction(s_.currentFunction, op, operands, 3);
}

void Parser::note() {
  if (s_.currentFunction < 0) return;  // code outside functions is dropped
  // The line text is stored once per source line; later notes on the same line reuse noteText_,
  // and a negative noteText_ forces the first store.
  if (lex_.lineIndex() != noteLine_ || noteText_ < 0) {
    noteLine_ = lex_.lineIndex();
    noteText_ = t_.addNoteText(lex_.currentLineView());
  }
  t_.addNote(s_.currentFunction, noteText_);
}

void Parser::label(std::int32_t number) { t_.addLabel(s_.currentFunction, number); }

void Parser::expect(TokenKind kind, const char* message) {
  // The token is consumed whether or not it matches; a mismatch is reported at the previous
  // token's line.
  if (next() != kind) error(message, ErrorLine::PreviousToken);
}

// Decimal digits of an integer token; a value beyond 32 bits is refused.
std::int32_t Parser::checkedInteger(std::string_view text) {
  // A 64-bit accumulator holds value * 10 + digit without overflow: at most 2147483647 * 10 + 9.
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // "2147483648" is refused once its last digit is added.
    if (value > INT32_MAX) error("Integer expected", ErrorLine::PreviousToken);
  }
  return std::int32_t(value);
}

// Never returns normally: failAtToken always throws.
void Parser::error(const std::string& message, ErrorLine line) { failAtToken(s_, message, line); }

void failAtToken(xCompilerState& state, const std::string& message, ErrorLine line) {
  // success is cleared before the throw, so the state records the failure even if the exception is
  // caught.
  state.success = false;
  const xScriptLexer& lexer = state.lexer;
  CompileDiagnostic d;
  d.kind = DiagnosticKind::Parser;
  d.message = message;
  d.line = lexer.lineIndex();
  d.column = lexer.startColumn();
  d.token = lexer.textString();
  // Only the first kMaxQuotedLine characters of the line are quoted.
  d.lineText = lexer.currentLineView().substr(0, kMaxQuotedLine);
  // locate receives the previous token's line for PreviousToken, otherwise the current one.
  locate(state, line == ErrorLine::PreviousToken ? lexer.previousTokenLine() : d.line, d);
  throw ParseError(std::move(d));
}

}  // namespace script
