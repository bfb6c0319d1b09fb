// The compiler driver: includes, the comment pass, defines, writing the listing and the game's error policy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/xLogFile.h"
#include "engine/platform.h"
#include "script/compiler/xScriptCompiler.h"
#include "tests/script/compiler/compiler_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// Keeps the compiler's order of report, which the tests compare as whole vectors; messages of
// other kinds are left out.
std::vector<std::string> messagesOf(const xScriptCompiler& compiler, script::DiagnosticKind kind) {
  std::vector<std::string> out;
  for (const script::CompileDiagnostic& d : compiler.diagnostics()) {
    if (d.kind == kind) out.push_back(d.message);
  }
  return out;
}

TEST(CompilerDriver, IncludesAreReadInPlaceAndOnce) {
  ScopedTempDir dir;
  dir.write("lib.vkscript", "var fromLib;\n");
  dir.write("mid.vkscript", "#include \"lib.vkscript\"\nvar fromMid;\n");
  // The "\r\n" and the blank line check that kept lines lose the carriage return and that empty
  // lines are dropped; lib is first reached through mid, so main's own later include of lib is the
  // duplicate, reported as Fatal while loadSource still returns 1.
  dir.write("main.vkscript", "var first;\r\n\n#include \"mid.vkscript\"\n#include \"lib.vkscript\"\nvar last;\n");
  xScriptCompiler compiler;
  ASSERT_EQ(compiler.loadSource("main.vkscript"), 1);
  // lib's line comes before fromMid because mid's include is replaced in place by lib's kept
  // lines.
  EXPECT_EQ(compiler.state().lines, (Lines{"var first;", "var fromLib;", "var fromMid;", "var last;"}));
  EXPECT_EQ(messagesOf(compiler, script::DiagnosticKind::Fatal),
            (Lines{"Duplicate include file: lib.vkscript"}));
}

TEST(CompilerDriver, MissingIncludesAreSkippedMalformedOnesStillRead) {
  ScopedTempDir dir;
  dir.write("half.vkscript", "var half;\n");
  dir.write("bare.vkscript", "var bare;\n");
  // One case per include line: a missing file, no opening quote, no closing quote, no name at all,
  // "#includes" (no directive, so kept as source), a directory, and text after the closing quote.
  dir.write("main.vkscript",
            "var a;\n#include \"gone.vkscript\"\n#include bare.vkscript\"\n#include \"half.vkscript\n#include\nvar b;\n"
            "#includes x\n#include \"sub\"\n#include \"half.vkscript\" trailing\n");
  std::filesystem::create_directory("sub");
  xScriptCompiler compiler;
  ASSERT_EQ(compiler.loadSource("main.vkscript"), 1);
  EXPECT_EQ(compiler.state().lines, (Lines{"var a;", "var bare;", "var half;", "var b;", "#includes x"}));
  // A bare "#include" reports the missing quote twice and then fails to open an empty name; text
  // after a closing quote is no error, so that line gives only the duplicate notice.
  EXPECT_EQ(messagesOf(compiler, script::DiagnosticKind::Fatal),
            (Lines{"Cannot open file: gone.vkscript", "\" expected\nCodeLine: #include bare.vkscript\"",
                   "\" expected\nCodeLine: #include \"half.vkscript", "\" expected\nCodeLine: #include",
                   "\" expected\nCodeLine: #include", "Cannot open file: ", "Cannot open file: sub (Is a directory)",
                   "Duplicate include file: half.vkscript"}));
  // At the top level a missing file or a directory makes loadSource return 0.
  EXPECT_EQ(compiler.loadSource("nowhere.vkscript"), 0);
  EXPECT_EQ(compiler.loadSource("sub"), 0);
}

// A chain of files each including the next ends at the depth limit with an
// error naming the include refused; everything above it is read.
TEST(CompilerDriver, IncludeChainEndsAtTheDepthLimit) {
  ScopedTempDir dir;
  const int files = script::kMaxIncludeDepth + 5;
  for (int i = 0; i < files; ++i) {
    dir.write("c" + std::to_string(i) + ".vkscript",
              "var v" + std::to_string(i) + ";\n#include \"c" + std::to_string(i + 1) + ".vkscript\"\n");
  }
  xScriptCompiler compiler;
  ASSERT_EQ(compiler.loadSource("c0.vkscript"), 1);
  // c0 is at depth 0, so with a limit of 3, c0 to c3 are read (four lines) and c3's include of c4
  // is the one refused; loadSource still returns 1.
  const std::string refused = "c" + std::to_string(script::kMaxIncludeDepth + 1) + ".vkscript";
  EXPECT_EQ(messagesOf(compiler, script::DiagnosticKind::Fatal), (Lines{"Include nesting too deep: " + refused}));
  EXPECT_EQ(compiler.state().lines.size(), std::size_t(script::kMaxIncludeDepth + 1));
  EXPECT_TRUE(compiler.hasErrors());
}

// Every spelling of one file is that file: it is read once, and the notices
// and errors past the cap are not reported but still stop the load.
TEST(CompilerDriver, FileIncludedUnderManySpellingsIsReadOnce) {
  ScopedTempDir dir;
  // The file includes itself first through a backslash path with "..", then 150 times through
  // distinct folders, then a missing file.
  std::string source = "var once;\n#include \"./sub\\..\\case.vkscript\"\n";
  for (int i = 0; i < 150; ++i) {
    // The folders must exist for "kN/../case.vkscript" to lead to the file on disk.
    std::filesystem::create_directories("k" + std::to_string(i));
    source += "#include \"k" + std::to_string(i) + "/../case.vkscript\"\n";
  }
  std::filesystem::create_directories("sub");
  dir.write("case.vkscript", source + "#include \"gone.vkscript\"\n");
  xScriptCompiler compiler;
  ASSERT_EQ(compiler.loadSource("case.vkscript"), 1);
  EXPECT_EQ(compiler.state().lines, (Lines{"var once;"}));
  std::vector<std::string> notices = messagesOf(compiler, script::DiagnosticKind::Fatal);
  // One self-include, 150 duplicates and the missing file make 152 Fatal diagnostics; only the
  // first 100 are kept, so the missing file's message is dropped.
  ASSERT_EQ(notices.size(), 100u);
  EXPECT_EQ(notices[0], "Duplicate include file: ./sub\\..\\case.vkscript");
  EXPECT_TRUE(compiler.hasErrors());
}

// However an include spells a file (case, "./", "..", backslashes), or
// whatever link leads to it, the file is read once; the second spelling is
// a notice at its include line, and the script still loads.
TEST(CompilerDriver, EverySpellingOfAFileIsOneFile) {
  ScopedTempDir dir;
  dir.write("lib/common.vkscript", "func helper() { }\n");
  std::filesystem::create_directories("other");
  // The symbolic and hard links reach the same file under another name, which must still count as
  // a duplicate.
  std::filesystem::create_symlink("lib/common.vkscript", "linked.vkscript");
  std::filesystem::create_hard_link("lib/common.vkscript", "hard.vkscript");
  for (const std::string spelling :
       {"lib/COMMON.vkscript", "LIB/Common.VKSCRIPT", "./lib/common.vkscript", "other/../lib/common.vkscript",
        "lib\\common.vkscript", ".\\LIB\\..\\lib\\common.vkscript", "linked.vkscript", "hard.vkscript"}) {
    SCOPED_TRACE(spelling);
    dir.write("main.vkscript", "#include \"lib/common.vkscript\"\n\n#include \"" + spelling +
                                   "\"\nfunc _Main() { helper(); }\n");
    xScriptCompiler compiler;
    ASSERT_EQ(compiler.loadSource("main.vkscript"), 1);
    EXPECT_TRUE(compiler.compile());
    EXPECT_FALSE(compiler.hasErrors());
    ASSERT_EQ(compiler.diagnostics().size(), 1u);
    const script::CompileDiagnostic& d = compiler.diagnostics()[0];
    EXPECT_EQ(d.message, "Duplicate include file: " + spelling);
    EXPECT_EQ(d.file + ":" + std::to_string(d.fileLine), "main.vkscript:3");
  }
}

// A source, its includes counted in, reads at most kSourceByteLimit bytes.
TEST(CompilerDriver, OversizeSourcesAreRefused) {
  ScopedTempDir dir;
  // Each filler holds six bytes of text, half the limit in spaces and a newline, so one filler
  // fits and two go past the limit.
  const std::string filler = "var x;" + std::string(script::kSourceByteLimit / 2, ' ') + "\n";
  dir.write("big.vkscript", filler + filler);
  dir.write("half.vkscript", filler);
  dir.write("main.vkscript", filler + "#include \"half.vkscript\"\n");
  xScriptCompiler compiler;
  EXPECT_EQ(compiler.loadSource("half.vkscript"), 1);
  EXPECT_EQ(compiler.loadSource("big.vkscript"), 0);
  EXPECT_EQ(messagesOf(compiler, script::DiagnosticKind::Fatal), (Lines{"Cannot open file: big.vkscript (too large)"}));
  // main plus half together pass the limit, so half's include is refused while main still loads;
  // big's message is gone, so each loadSource starts with fresh diagnostics.
  EXPECT_EQ(compiler.loadSource("main.vkscript"), 1);
  EXPECT_EQ(messagesOf(compiler, script::DiagnosticKind::Fatal),
            (Lines{"Cannot open file: half.vkscript (too large)"}));
}

// Messages count the kept lines of every file together; the diagnostic also
// names the file and the line there as an editor counts it.
TEST(CompilerDriver, ErrorsNameTheFileAndTheEditorsLine) {
  ScopedTempDir dir;
  // The host file's comment and blank lines are dropped, leaving three kept lines before the
  // including stage's own lines.
  const std::string host = "// host functions\nhost htA();\n\nhost htB();\nvar x;\n";
  dir.write("host.vkscript", host);
  dir.write("stage1.vkscript", "#include \"host.vkscript\"\n// stage one\n\nfunc _Main() {\n  x = 1;\n  x = 2 }\n");
  dir.write("bad_host.vkscript", "/* host\n*/\nhost htA();\nhost htB(;\n");
  dir.write("stage2.vkscript", "var y;\n#include \"bad_host.vkscript\"\nfunc f() { }\n");
  dir.write("stage3.vkscript", "#include \"host.vkscript\"\n\nfunc f() {\n// set\n  x=-1;\n}\n");
  // The missing ';' is found at the next statement, two lines on; it belongs after "1".
  dir.write("stage4.vkscript", "#include \"host.vkscript\"\nfunc f() {\n  x = 1\n\n  x = 2;\n}\n");
  struct Case {
    const char* file;
    script::DiagnosticKind kind;
    int line;
    const char* where;
    int fileLine;
  };
  // d.line counts kept lines from 0 across all files: in stage1 the host lines are 0 to 2 and "  x
  // = 2 }" is 5, while fileLine 6 is its line in stage1.vkscript; in stage2, "var y;" is 0 and
  // "host htB(;" is 2.
  for (const Case& c : {Case{"stage1.vkscript", script::DiagnosticKind::Parser, 5, "stage1.vkscript", 6},
                        Case{"stage2.vkscript", script::DiagnosticKind::Parser, 2, "bad_host.vkscript", 4},
                        Case{"stage3.vkscript", script::DiagnosticKind::Lexer, 4, "stage3.vkscript", 5},
                        Case{"stage4.vkscript", script::DiagnosticKind::Parser, 5, "stage4.vkscript", 3}}) {
    SCOPED_TRACE(c.file);
    xScriptCompiler compiler;
    ASSERT_EQ(compiler.loadSource(c.file), 1);
    compiler.compile();
    ASSERT_FALSE(compiler.diagnostics().empty());
    const script::CompileDiagnostic& d = compiler.diagnostics().front();
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.line, c.line);
    EXPECT_EQ(d.file, c.where);
    EXPECT_EQ(d.fileLine, c.fileLine);
  }
}

// 1 marks an include and 2 a define; the check is case-sensitive, and a lone "#" or a word without
// "#" is neither.
TEST(CompilerDriver, DirectiveOf) {
  EXPECT_EQ(xScriptCompiler::directiveOf("#include \"a\""), 1);
  EXPECT_EQ(xScriptCompiler::directiveOf("#define X 1;"), 2);
  EXPECT_EQ(xScriptCompiler::directiveOf("#Include \"a\""), 0);
  EXPECT_EQ(xScriptCompiler::directiveOf("#"), 0);
  EXPECT_EQ(xScriptCompiler::directiveOf("include"), 0);
}

TEST(CompilerDriver, CommentPass) {
  Lines lines = {"a = 1; // gone",
                 "s = \"http://x\"; // gone",
                 "x = 1; /* note */ y = 2;",
                 "b = 2; /* starts",
                 "all of this \"goes",
                 "  */ not the end",
                 "*/c = 3;",
                 "t = \"/* kept */\";",
                 "q = \"a\\\"; // b\";"};
  script::removeComments(lines);
  // The backslash does not escape the quote, so the "//" after it starts a comment.
  EXPECT_EQ(lines, (Lines{"a = 1; ", "s = \"http://x\"; ", "b = 2; ", "c = 3;", "t = \"/* kept */\";", "q = \"a\\\"; "}));
}

TEST(CompilerDriver, UnendedBlockCommentErasesTheRest) {
  Lines lines = {"a;", "/* open", "x */", "b;"};
  script::removeComments(lines);
  EXPECT_EQ(lines, (Lines{"a;"}));
}

TEST(CompilerDriver, DefinesRewriteWholeWordsOnly) {
  // The define's value ends at its ';', so MAX becomes 10 with no semicolon; "MAX+1" is rewritten
  // because '+' ends the word, while MAXIMUM is left alone.
  compiler_test::Compiled compiled =
      compiler_test::compileText("var MAXIMUM; var r;\n#define MAX 10;\nfunc _Main() { r = MAX+1; MAXIMUM = MAX; }");
  ASSERT_TRUE(compiled.ok) << compiler_test::parserError(compiled);
  const Lines& lines = compiled.compiler->state().lines;
  EXPECT_EQ(lines[0], "var MAXIMUM; var r;");
  EXPECT_EQ(lines[2], "func _Main() { r = 10+1; MAXIMUM = 10; }");
}

TEST(CompilerDriver, SelfReferringDefineTerminates) {
  // A define whose value is its own name leaves the line unchanged instead of rewriting without
  // end.
  compiler_test::Compiled compiled = compiler_test::compileText("var A;\n#define A A;\nfunc _Main() { A = 1; }");
  ASSERT_TRUE(compiled.ok) << compiler_test::parserError(compiled);
  EXPECT_EQ(compiled.compiler->state().lines[2], "func _Main() { A = 1; }");
}

TEST(CompilerDriver, SameStringLiteralSharesOneEntry) {
  compiler_test::Compiled compiled =
      compiler_test::compileText("var s; var t;\nfunc f() { s = \"k\"; t = \"k\"; s = \"K\"; }");
  ASSERT_TRUE(compiled.ok);
  const script::CompilerTables& tables = compiled.compiler->state().tables;
  // "k" gets one entry for both uses, "K" differs by case and gets its own, and an index past the
  // last entry gives an empty string.
  EXPECT_EQ(tables.stringAt(0), "k");
  EXPECT_EQ(tables.stringAt(1), "K");
  EXPECT_EQ(tables.stringAt(2), "");
}

TEST(CompilerDriver, NamesIgnoreCaseExceptStructsAndDefines) {
  // foo and bar reach Foo and Bar, so variable and function names match in any case; the struct
  // name S does not match "s".
  compiler_test::Compiled compiled = compiler_test::compileText(
      "var Foo; struct S { var a; }\nfunc Bar() { return 1; }\nfunc _Main() { foo = bar(); }");
  ASSERT_TRUE(compiled.ok) << compiler_test::parserError(compiled);
  compiled = compiler_test::compileText("struct S { var a; }\ns v;");
  EXPECT_EQ(compiler_test::parserError(compiled), "Invalid identifier");
}

TEST(CompilerDriver, StructOffsets) {
  compiler_test::Compiled compiled = compiler_test::compileText("struct S { var a; var b[3]; var c; }\nS v;");
  ASSERT_TRUE(compiled.ok);
  const script::CompilerTables& tables = compiled.compiler->state().tables;
  const script::StructRecord* record = tables.findStruct("S");
  ASSERT_NE(record, nullptr);
  // a takes one cell, b three and c one: offsets 0, 1 and 4, size 5.
  EXPECT_EQ(record->totalSize, 5);
  EXPECT_EQ(tables.memberOffset(*record, "a"), 0);
  // memberOffset gives a marker for an array member named without an index; findMember still holds
  // its real offset 1.
  EXPECT_EQ(tables.memberOffset(*record, "b"), script::kArrayMemberWithoutIndex);
  EXPECT_EQ(tables.findMember(*record, "b")->offset, 1);
  EXPECT_EQ(tables.memberOffset(*record, "c"), 4);
  EXPECT_EQ(tables.memberOffset(*record, "d"), script::kUnknownMember);
}

TEST(CompilerDriver, EmitAssemblyWritesTheFileAndReportsOpenFailure) {
  ScopedTempDir dir;
  dir.write("a.vkscript", "var x;\nfunc _Main() { x = 1; }\n");
  xScriptCompiler compiler;
  ASSERT_EQ(compiler.loadSource("a.vkscript"), 1);
  ASSERT_TRUE(compiler.compile());
  ASSERT_TRUE(compiler.emitAssembly("a.vkscript.vkasm"));
  std::string text = dir.read("a.vkscript.vkasm");
  // The listing opens with its own name and the source name, and ends with "\n\t}" and no final
  // newline.
  EXPECT_EQ(text.rfind("; a.vkscript.vkasm\n\n; Source File: a.vkscript\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 3), "\n\t}");
  EXPECT_FALSE(compiler.emitAssembly("no/such/dir/a.vkasm"));
  // A full disk fails the write or the close after a good open.
  std::filesystem::create_symlink("/dev/full", "full.vkasm");
  EXPECT_FALSE(compiler.emitAssembly("full.vkasm"));
  // Both failures stay in this one compiler's diagnostics, each with the system's error text, so
  // emitAssembly keeps earlier messages.
  EXPECT_EQ(messagesOf(compiler, script::DiagnosticKind::Fatal),
            (Lines{"Could not open output file for output: no/such/dir/a.vkasm (No such file or directory)",
                   "Could not write output file: full.vkasm (No space left on device)"}));
}

class CompilerPolicy : public ::testing::Test {
 protected:
  // Clearing the log and the recorded boxes lets each test see only its own messages; log.txt is
  // then read from dir_.
  void SetUp() override {
    xLogFile::resetForTests();
    engine::recordedMessageBoxes().clear();
  }
  void TearDown() override { xLogFile::resetForTests(); }
  ScopedTempDir dir_;
};

// Every box ends with the file and the line as an editor counts them, even
// under a source line too long for the box; the log has the same lines, a
// missing file included.
TEST_F(CompilerPolicy, LexerAndFileErrorsShowABoxAndGoOn) {
  xScriptCompiler compiler;
  compiler.setDiagnosticHandler(script::reportCompilerDiagnostic);
  const std::string longLine = "  x=-1;" + std::string(20000, ' ');
  compiler.loadText("var x;\n#include \"missing.vkscript\"\nfunc _Main() {\n\tx=-1;\n" + longLine + "\n}",
                    "t.vkscript");
  ASSERT_TRUE(compiler.compile());
  EXPECT_EQ(compiler.loadSource("nowhere.vkscript"), 0);
  const std::vector<std::string>& boxes = engine::recordedMessageBoxes();
  // Missing include, two lexer errors, then the top-level missing file, which has no source line
  // and so no file:line; the box trims the leading tab that the log keeps after "CodeLine:".
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], "Error: Compiler Fatal Error: Cannot open file: missing.vkscript.\n"
                      "t.vkscript:2: Cannot open file: missing.vkscript\n");
  EXPECT_EQ(boxes[1], "Error: Lexer Error: '-' unexpected.\nScript Index: 2\nScript Line: x=-1;\n"
                      "t.vkscript:4: '-' unexpected\n");
  EXPECT_TRUE(boxes[2].ends_with("     \nt.vkscript:5: '-' unexpected\n")) << boxes[2].substr(boxes[2].size() - 100);
  EXPECT_EQ(boxes[3], "Error: Compiler Fatal Error: Cannot open file: nowhere.vkscript.\n");
  const std::string log = dir_.read("log.txt");
  EXPECT_NE(log.find("Compiler Fatal Error: Cannot open file: missing.vkscript.\n"
                     "t.vkscript:2: Cannot open file: missing.vkscript\n"),
            std::string::npos);
  EXPECT_NE(log.find("Lexer Error: '-' unexpected.\nCodeLine: \tx=-1;\nt.vkscript:4: '-' unexpected\n"),
            std::string::npos);
  EXPECT_NE(log.find("Compiler Fatal Error: Cannot open file: nowhere.vkscript.\n"), std::string::npos);
}

TEST_F(CompilerPolicy, ParserErrorIsLoggedAndShownWithItsFileLineAndEndsTheProcess) {
  script::CompileDiagnostic d;
  d.kind = script::DiagnosticKind::Parser;
  d.message = "; expected";
  d.line = 135;
  d.lineText = "  x = 2 }";
  d.column = 8;
  d.file = "stage1.vkscript";
  d.fileLine = 5;
  // The report runs in a child process that must exit with EXIT_FAILURE; its stderr shows the line
  // cut at column 8, "  x = 2 " then ".", and the pattern escapes the file name's dot.
  EXPECT_EXIT(script::reportCompilerDiagnostic(d), ::testing::ExitedWithCode(EXIT_FAILURE),
              "Script Line:   x = 2 .\nstage1\\.vkscript:5: ; expected\n");
  EXPECT_NE(dir_.read("log.txt").find("Error: ; expected.\n\nLine 135\n\n  x = 2 }\n\n        ^\n\n"
                                      "stage1.vkscript:5: ; expected\n"),
            std::string::npos)
      << dir_.read("log.txt");
}

}  // namespace
