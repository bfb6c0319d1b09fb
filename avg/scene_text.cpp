// Code page 936 text as scene files and defines.txt hold it.
#include "avg/scene_text.h"

#include "engine/platform.h"

namespace avg {

namespace {

// Lowers only A to Z; every other byte is returned unchanged.
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t charLength(std::string_view text, std::size_t pos) {
  // A lead byte in the last position counts as 1, so a truncated character never makes a caller
  // step past the end.
  return isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

bool containsWord(std::string_view text, std::string_view word) {
  // Stepping by whole characters keeps a match from starting on a second byte. An empty word is
  // found in any non-empty text, but not in empty text, where the loop never runs.
  for (std::size_t pos = 0; pos < text.size(); pos += charLength(text, pos))
    if (text.substr(pos).starts_with(word)) return true;
  return false;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t pos = 0; pos < a.size();) {
    std::size_t length = charLength(a, pos);
    if (length == 2) {
      if (a.substr(pos, 2) != b.substr(pos, 2)) return false;
    } else if (foldAscii(a[pos]) != foldAscii(b[pos])) {
      return false;
    }
    pos += length;
  }
  return true;
}

std::string foldNoCase(std::string_view text) {
  std::string folded(text);
  // Only bytes at character starts are lowered, so a second byte that happens to be an ASCII
  // letter stays as it is.
  for (std::size_t pos = 0; pos < folded.size(); pos += charLength(folded, pos)) folded[pos] = foldAscii(folded[pos]);
  return folded;
}

std::vector<std::string> splitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // For a, CR LF, CR LF, b the lines are "a", "" and "b"; empty text gives no lines.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines, int* error) {
  std::vector<unsigned char> bytes;
  if (!engine::readFile(path, bytes, error)) return false;
  lines = splitTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

}  // namespace avg
