// The script lexer: token kinds, glued lines, operators, strings, errors and the token limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/compiler/lexer.h"

namespace {

using script::TokenKind;

// Lexes [lines] to the end; each token as "kind:text", operators as "op<index>:text".
struct Lexed {
  std::vector<std::string> tokens;
  std::vector<char> errors;
};

// Lexes until End and returns every token with the errors in the order they were reported. The
// guard caps the loop at 10000 tokens, so a lexer that never reaches End fails the test instead of
// hanging. Only the error character is kept; the handler's other two arguments are dropped.
Lexed lex(const std::vector<std::string>& lines) {
  Lexed out;
  xScriptLexer lexer;
  lexer.reset(&lines);
  // Every error is pushed, repeats included, so the tests can compare the exact sequence of
  // reported characters.
  lexer.setErrorHandler([&](char c, int, std::string_view) { out.errors.push_back(c); });
  for (int guard = 0; guard < 10000; ++guard) {
    TokenKind kind = lexer.nextToken();
    if (kind == TokenKind::End) break;
    // All operators share TokenKind::Operator, so they carry their operator index instead of the
    // kind number; "op11:=" and "op28:==" would otherwise look alike.
    std::string prefix = kind == TokenKind::Operator ? "op" + std::to_string(lexer.operatorIndex())
                                                     : std::to_string(int(kind));
    out.tokens.push_back(prefix + ":" + lexer.textString());
  }
  return out;
}

using Tokens = std::vector<std::string>;

TEST(CompilerLexer, KeywordsIgnoreCaseOtherNamesKeepIt) {
  Lexed lexed = lex({"VAR Var var vAr x X; STRUCT Print"});
  // Keywords match in any case, so all four spellings of var get the same kind. The names x and X
  // keep their spelling and are two different tokens.
  EXPECT_EQ(lexed.tokens, (Tokens{"4:VAR", "4:Var", "4:var", "4:vAr", "3:x", "3:X", "24:;", "31:STRUCT", "27:Print"}));
  EXPECT_TRUE(lexed.errors.empty());
}

TEST(CompilerLexer, LinesAreGluedWithoutSeparator) {
  // Glued lines have nothing between them, so "else" followed by "x = 1;" reads as the single name
  // "elsex" and not as the keyword. In the second call, the leading blank on " b" is what keeps a
  // and b apart.
  EXPECT_EQ(lex({"else", "x = 1;"}).tokens, (Tokens{"3:elsex", "op11:=", "1:1", "24:;"}));
  EXPECT_EQ(lex({"a", " b"}).tokens, (Tokens{"3:a", "3:b"}));
}

// A name is taken whole when its line's next character ends it; one that
// reaches the line's end, or meets a character that cannot follow it, is
// read on character by character.
TEST(CompilerLexer, NamesEndWhereTheirLineSays) {
  struct Case {
    std::vector<std::string> lines;
    Tokens tokens;
    std::vector<char> errors;
  };
  // In "ab@cd;" the '@' is reported but read into the name, so one token "ab@cd" results. The
  // quotes after "ab" are reported twice in the same way. The last case's name is 1 + 1022 = 1023
  // characters, just inside the limit tested below.
  const Case cases[] = {
      {{"ab", "cd(e"}, {"3:abcd", "18:(", "3:e"}, {}},
      {{"ab@cd;"}, {"3:ab@cd", "24:;"}, {'@'}},
      {{"ab\"s\" x"}, {"3:ab\"s\"", "3:x"}, {'"', '"'}},
      {{"a1b2.c3"}, {"3:a1b2", "30:.", "3:c3"}, {}},
      {{"iF WhIlE Continue hOST"}, {"7:iF", "12:WhIlE", "10:Continue", "15:hOST"}, {}},
      {{"fork iff returnx _var Host1 i"}, {"3:fork", "3:iff", "3:returnx", "3:_var", "3:Host1", "3:i"}, {}},
      {{"x", std::string(1022, 'y') + ";"}, {"3:x" + std::string(1022, 'y'), "24:;"}, {}},
  };
  for (const Case& c : cases) {
    Lexed lexed = lex(c.lines);
    // The trace shows at most 40 characters of the first line, which keeps the 1022-character case
    // readable.
    EXPECT_EQ(lexed.tokens, c.tokens) << c.lines[0].substr(0, 40);
    EXPECT_EQ(lexed.errors, c.errors) << c.lines[0].substr(0, 40);
  }
}

TEST(CompilerLexer, LongestOperators) {
  // The longest matching operator wins: "<<=" is one token (op33), not "<<" and "=", and "<="
  // gives op29.
  EXPECT_EQ(lex({"a<<=2"}).tokens, (Tokens{"3:a", "op33:<<=", "1:2"}));
  EXPECT_EQ(lex({"a<=2"}).tokens, (Tokens{"3:a", "op29:<=", "1:2"}));
  EXPECT_EQ(lex({"a>>b||c&&d!=e$f"}).tokens,
            (Tokens{"3:a", "op32:>>", "3:b", "op25:||", "3:c", "op23:&&", "3:d", "op27:!=", "3:e", "op35:$", "3:f"}));
  // A '-' after "+=" or "==" is its own operator token, not the sign of the number 1.
  EXPECT_EQ(lex({"x+=-1 a==-1"}).tokens, (Tokens{"3:x", "op14:+=", "op1:-", "1:1", "3:a", "op28:==", "op1:-", "1:1"}));
}

TEST(CompilerLexer, OperatorErrorEndsBeforeTheOffendingCharacter) {
  // "=-", "*-" and "+-" are not operators. Each '-' is reported once, yet it is still emitted as
  // op1, so no token is lost.
  Lexed lexed = lex({"x=-1 a*-b y+-2"});
  EXPECT_EQ(lexed.tokens, (Tokens{"3:x", "op11:=", "op1:-", "1:1", "3:a", "op2:*", "op1:-", "3:b", "3:y", "op0:+",
                                  "op1:-", "1:2"}));
  EXPECT_EQ(lexed.errors, (std::vector<char>{'-', '-', '-'}));
}

TEST(CompilerLexer, HashIsADelimiterOnlyInTheFirstColumn) {
  // Both lines give the same "#" token, but only the one in column 0 is accepted; the '#' after
  // the blank on " #x" is also reported as an error.
  Lexed lexed = lex({"#define", " #x"});
  EXPECT_EQ(lexed.tokens, (Tokens{"25:#", "28:define", "25:#", "3:x"}));
  EXPECT_EQ(lexed.errors, (std::vector<char>{'#'}));
}

TEST(CompilerLexer, Numbers) {
  // A dot makes a float only after digits: "3." is a float, ".5" is a dot and then 5, and "1.2.3"
  // stops at its second dot.
  EXPECT_EQ(lex({"3. .5 1.2.3 42"}).tokens, (Tokens{"2:3.", "30:.", "1:5", "2:1.2", "30:.", "1:3", "1:42"}));
  Lexed bad = lex({"12ab x"});
  EXPECT_EQ(bad.tokens, (Tokens{"1:12ab", "3:x"}));
  // Letters after digits stay in the number token "12ab", and each letter is reported separately.
  EXPECT_EQ(bad.errors, (std::vector<char>{'a', 'b'}));
}

TEST(CompilerLexer, StringsKeepBackslashesAndRunOverLines) {
  // Backslashes are kept in the text: "\t" stays two characters, and "\"" does not end the string
  // but keeps its backslash.
  EXPECT_EQ(lex({"\"a\\tb\" \"q\\\"x\""}).tokens, (Tokens{"26:a\\tb", "26:q\\\"x"}));
  // A string runs on across the line end, and the glued text "abcd" has no newline in it.
  EXPECT_EQ(lex({"\"ab", "cd\" x"}).tokens, (Tokens{"26:abcd", "3:x"}));
  EXPECT_EQ(lex({"x \"open"}).tokens, (Tokens{"3:x"}));  // the string runs into the end
}

TEST(CompilerLexer, OtherCharactersAreErrorsAndReadingGoesOn) {
  Lexed lexed = lex({"a @b c"});
  // The '@' is reported but starts the name "@b" instead of being dropped.
  EXPECT_EQ(lexed.tokens, (Tokens{"3:a", "3:@b", "3:c"}));
  EXPECT_EQ(lexed.errors, (std::vector<char>{'@'}));
}

TEST(CompilerLexer, TokenLimitRejectsWithoutOverrun) {
  std::string longName(1023, 'n');
  Lexed fits = lex({longName + " x"});
  EXPECT_TRUE(fits.errors.empty());
  EXPECT_EQ(fits.tokens.front(), "3:" + longName);
  // "XYZ" lies past the 1023-character limit: it is reported once at 'X' and discarded, so the
  // next token is x. The 3000-character string is cut the same way, reported once at 's'.
  Lexed tooLong = lex({longName + "XYZ x;", "\"" + std::string(3000, 's') + "\""});
  EXPECT_EQ(tooLong.errors, (std::vector<char>{'X', 's'}));
  EXPECT_EQ(tooLong.tokens[0], "3:" + longName);
  EXPECT_EQ(tooLong.tokens[1], "3:x");
  // The "26:" prefix adds 3 characters to the string's 1023 kept characters.
  EXPECT_EQ(tooLong.tokens[3].size(), 3u + 1023u);
  // Cut once across glued lines, and not reported again when read after a rewind.
  std::vector<std::string> glued = {std::string(1500, 'a'), std::string(600, 'b') + "@ c"};
  std::vector<char> errors;
  xScriptLexer lexer;
  lexer.reset(&glued);
  lexer.setErrorHandler([&](char c, int, std::string_view) { errors.push_back(c); });
  EXPECT_EQ(lexer.nextToken(), TokenKind::Identifier);
  // After rewind, the cut token is read again without a second 'a' report, and the next read gives
  // "c".
  lexer.rewind();
  EXPECT_EQ(lexer.nextToken(), TokenKind::Identifier);
  EXPECT_EQ(lexer.text(), std::string(1023, 'a'));
  EXPECT_EQ(lexer.nextToken(), TokenKind::Identifier);
  EXPECT_EQ(lexer.text(), "c");
  EXPECT_EQ(errors, (std::vector<char>{'a', '@'}));
}

TEST(CompilerLexer, RewindPeekAndPositions) {
  std::vector<std::string> lines = {"  foo (", "", "\t) bar"};
  xScriptLexer lexer;
  lexer.reset(&lines);
  EXPECT_EQ(lexer.nextToken(), TokenKind::Identifier);
  EXPECT_EQ(lexer.startColumn(), 2);
  // peekChar skips blanks and also crosses lines and tabs: after "(" it sees the ')' two lines
  // down.
  EXPECT_EQ(lexer.peekChar(), '(');
  EXPECT_EQ(lexer.nextToken(), TokenKind::OpenParen);
  EXPECT_EQ(lexer.peekChar(), ')');
  lexer.rewind();
  EXPECT_EQ(lexer.nextToken(), TokenKind::OpenParen);
  EXPECT_EQ(lexer.nextToken(), TokenKind::CloseParen);
  EXPECT_EQ(lexer.lineIndex(), 2);
  EXPECT_EQ(lexer.startColumn(), 1);
  EXPECT_EQ(lexer.currentLine(), "\t) bar");
  EXPECT_EQ(lexer.nextToken(), TokenKind::Identifier);
  // At the end of input peekChar gives 0, one call before nextToken returns End.
  EXPECT_EQ(lexer.peekChar(), 0);
  EXPECT_EQ(lexer.nextToken(), TokenKind::End);
}

}  // namespace
