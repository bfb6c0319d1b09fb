// The game's policy for compiler diagnostics: the log, the error box, and the end of the process on a parser error.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/xLogFile.h"
#include "script/compiler/xScriptCompiler.h"

namespace script {

namespace {

// The line for the error box: tabs and new-line characters removed.
std::string withoutTabs(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c != '\t' && c != '\n') out += c;
  }
  return out;
}

std::string tabsAsBlanks(std::string line) {
  for (char& c : line) {
    if (c == '\t') c = ' ';
  }
  return line;
}

// Where the author finds the line, as an editor counts it:
// "stage1.vkscript:5: ; expected"; "" when the file is not known.
std::string placeOf(const CompileDiagnostic& d, const std::string& what) {
  if (d.file.empty()) return {};
  return d.file + ":" + std::to_string(d.fileLine) + ": " + what;
}

void logPlace(const std::string& place) {
  if (!place.empty()) WriteLog("%s", place.c_str());
}

// The box: [head], the [quoted] source line and the line naming the file.
// ShowErrorBox keeps 10239 bytes of its text; the quoted line gives way, cut
// between code page 936 characters, so that the last line is always seen.
constexpr std::size_t kBoxBytes = 10239;

void showBox(const std::string& head, const std::string& quoted, const std::string& place) {
  const std::string tail = place.empty() ? std::string("\n") : "\n" + place + "\n";
  const std::size_t room = kBoxBytes - std::min(kBoxBytes, head.size() + tail.size());
  std::size_t cut = 0;
  while (cut < quoted.size()) {
    unsigned char c = static_cast<unsigned char>(quoted[cut]);
    std::size_t width = c >= 0x81 && c <= 0xFE ? 2 : 1;
    if (cut + width > room) break;
    cut += width;
  }
  ShowErrorBox("%s%s%s", head.c_str(), quoted.substr(0, cut).c_str(), tail.c_str());
}

}  // namespace

void reportCompilerDiagnostic(const CompileDiagnostic& d) {
  switch (d.kind) {
    case DiagnosticKind::Lexer: {
      const std::string what = std::string("'") + d.character + "' unexpected";
      WriteLog("Lexer Error: %s.\nCodeLine: %s", what.c_str(), d.lineText.c_str());
      logPlace(placeOf(d, what));
      showBox("Lexer Error: " + what + ".\nScript Index: " + std::to_string(d.line) + "\nScript Line: ",
              withoutTabs(d.lineText), placeOf(d, what));
      return;
    }
    case DiagnosticKind::Fatal:
      // Logged too: a missing include otherwise leaves the log blaming a
      // later line that is right.
      WriteLog("Compiler Fatal Error: %s.", d.message.c_str());
      logPlace(placeOf(d, d.message));
      showBox("Compiler Fatal Error: " + d.message + ".", "", placeOf(d, d.message));
      return;
    case DiagnosticKind::Parser:
      WriteLog("Error: %s.\n", d.message.c_str());
      WriteLog("Line %d\n", d.line);
      WriteLog("%s\n", tabsAsBlanks(d.lineText).c_str());
      WriteLog("%s^\n", std::string(std::size_t(std::max(d.column, 0)), ' ').c_str());
      logPlace(placeOf(d, d.message));
      showBox("Script Parser Error: " + d.message + "\nScript Line: " + std::to_string(d.line) +
                  "\nToken: " + d.token + "\nScript Line: ",
              withoutTabs(d.lineText), placeOf(d, d.message));
      std::exit(EXIT_FAILURE);
  }
}

}  // namespace script
