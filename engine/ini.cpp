// The INI file: lenient, case-insensitive reads and line-preserving atomic writes.
#include "engine/ini.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/platform.h"

namespace engine {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kSpace = " \t";

std::string_view trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool equalsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// What one line of the file says, ignoring comments and lines without '='.
struct LineView {
  enum class Kind { Other, Section, Entry } kind = Kind::Other;
  std::string_view name;   // section name or key
  std::string_view value;  // entries only
};

LineView classify(std::string_view line) {
  if (line.starts_with(kBom)) line.remove_prefix(kBom.size());
  line = trim(line);
  if (line.starts_with('[')) {
    std::size_t close = line.find(']');
    return {LineView::Kind::Section, trim(line.substr(1, close == std::string_view::npos ? close : close - 1)), {}};
  }
  std::size_t eq = line.find('=');
  if (line.empty() || line[0] == ';' || line[0] == '#' || eq == std::string_view::npos) return {};
  return {LineView::Kind::Entry, trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

// FNV-1a of [section] and [key] folded: where the index files an entry.
std::uint64_t entryHash(std::string_view section, std::string_view key) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](std::string_view text) {
    for (char c : text) {
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    }
  };
  add(section);
  add("\n");  // neither a section name nor a key holds one
  add(key);
  return hash;
}

// An entry's line and the header line of its section (a file read has at
// most 64 MiB of lines).
struct IndexEntry {
  std::uint64_t hash;
  std::uint32_t line;
  std::uint32_t header;
  bool operator<(const IndexEntry& other) const {
    return hash != other.hash ? hash < other.hash : line < other.line;
  }
};

// The file as lines (without their endings), kept verbatim for rewriting.
struct Document {
  std::vector<std::string> lines;
  // Every entry in a section, by hash, then line: the first one that
  // matches is the one reads see. Lines before the first section belong to none.
  std::vector<IndexEntry> index;
  std::string eol = "\n";
  // Why the file could not be read: 0 when it was, or is simply missing.
  int error = 0;

  // [error] is readFile's reason when [bytes] could not be read.
  static Document parse(const std::vector<unsigned char>& bytes, int error) {
    Document doc;
    if (error != 0) {
      if (error != ENOENT && error != ENOTDIR) doc.error = error;
      return doc;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!text.empty()) {
      std::size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
      if (line.ends_with('\r')) {
        line.remove_suffix(1);
        if (doc.lines.empty()) doc.eol = "\r\n";
      }
      doc.lines.emplace_back(line);
    }
    doc.indexEntries();
    return doc;
  }

  void indexEntries() {
    std::optional<std::size_t> header;
    std::string_view section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      LineView view = classify(lines[i]);
      if (view.kind == LineView::Kind::Section) {
        header = i;
        section = view.name;
      } else if (header && view.kind == LineView::Kind::Entry) {
        index.push_back({entryHash(section, view.name), std::uint32_t(i), std::uint32_t(*header)});
      }
    }
    std::sort(index.begin(), index.end());
  }

  // The line holding [key] in the first [section] that has it.
  std::optional<std::size_t> findEntry(std::string_view section, std::string_view key) const {
    const IndexEntry probe{entryHash(section, key), 0, 0};
    for (auto at = std::lower_bound(index.begin(), index.end(), probe); at != index.end() && at->hash == probe.hash;
         ++at) {
      if (equalsFolded(classify(lines[at->line]).name, key) && equalsFolded(classify(lines[at->header]).name, section))
        return at->line;
    }
    return std::nullopt;
  }

  void addEntry(std::string_view section, std::string_view key, std::size_t line, std::size_t header) {
    const IndexEntry entry{entryHash(section, key), std::uint32_t(line), std::uint32_t(header)};
    index.insert(std::upper_bound(index.begin(), index.end(), entry), entry);
  }

  // Where a new key of [section] goes: after the section's last non-blank
  // line. Also gives that section's header line.
  std::optional<std::pair<std::size_t, std::size_t>> insertionPoint(std::string_view section) const {
    std::optional<std::pair<std::size_t, std::size_t>> point;
    std::optional<std::size_t> header;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      LineView view = classify(lines[i]);
      if (view.kind == LineView::Kind::Section) {
        if (point) return point;
        header = equalsFolded(view.name, section) ? std::optional(i) : std::nullopt;
      }
      if (header && !trim(lines[i]).empty()) point = {i + 1, *header};
    }
    return point;
  }

  void set(std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(key) + "=" + std::string(value);
    if (auto at = findEntry(section, key)) {
      lines[*at] = std::string(classify(lines[*at]).name) + "=" + std::string(value);
    } else if (auto point = insertionPoint(section)) {
      const auto [at, header] = *point;
      lines.insert(lines.begin() + std::ptrdiff_t(at), entry);
      for (IndexEntry& moved : index) {
        if (moved.line >= at) ++moved.line;
        if (moved.header >= at) ++moved.header;
      }
      addEntry(section, key, at, header);
    } else {
      if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(entry);
      addEntry(section, key, lines.size() - 1, lines.size() - 2);
    }
  }

  std::string text() const {
    std::string out;
    for (const std::string& line : lines) out += line + eol;
    return out;
  }
};

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether [a] and [b] show the same file with the same contents, as far as a
// stat can tell.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
         sameTime(a.st_ctim, b.st_ctim);
}

std::size_t digestOf(const std::vector<unsigned char>& bytes) {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The time the file system would stamp on a change made now.
timespec stampClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

}  // namespace

// The file as last read or written. Its stat stands for its contents only
// once the clock tick it was changed in has passed ([settled]): a change later
// in the same tick could keep its time and size, so until then every read
// reads the bytes again, and parses them only when their digest differs.
struct IniFile::Cache {
  std::string filePath;  // the resolved path the stat was taken of
  struct stat info {};
  bool settled = false;
  std::size_t digest = 0;
  Document doc;
};

namespace {

// The leading decimal integer of [text] ("12abc" is 12, "3.9" is 3), clamped
// to the int range; 0 when it does not start with one.
int leadingInt(std::string_view text) {
  std::size_t i = 0;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 1LL + INT_MAX) value = 1LL + INT_MAX;
  }
  if (negative) value = -value;
  return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The leading decimal number of [text], read without the locale; 0 when it
// does not start with one or the number does not fit a float.
float leadingFloat(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  float value = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() ? value : 0.0f;
}

std::string formatFloat(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : "0";
}

// A write must not be able to change the file's structure: line breaks,
// a '=' in a key or a ']' in a section name would be read back differently.
bool writable(std::string_view section, std::string_view key, std::string_view value) {
  auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
  if (hasBreak(section) || hasBreak(key) || hasBreak(value)) return false;
  if (section.empty() || section.find(']') != std::string_view::npos) return false;
  return !key.empty() && key.find('=') == std::string_view::npos && key[0] != '[' && key[0] != ';' &&
         key[0] != '#';
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// Replaces [path] (the game path [gamePath]) with [text] through a temporary
// file in the same folder and a rename, so a crash leaves either the old file
// or the new one.
bool replaceFile(const std::string& gamePath, std::string path, const std::string& text) {
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) path = std::filesystem::canonical(path, ec).string();
  std::string temp = path + ".tmp";
  struct stat info;
  mode_t mode = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0644;
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    logError("write", displayPath(gamePath) + ": cannot create " + temp + ": " + std::strerror(errno));
    return false;
  }
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  std::string why = std::strerror(errno);
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  logError("write", displayPath(gamePath) + ": " + (ok ? std::strerror(errno) : why.c_str()));
  ::unlink(temp.c_str());
  return false;
}

}  // namespace

IniFile::IniFile() = default;
IniFile::~IniFile() = default;

void IniFile::setPath(std::string_view path) {
  path_ = std::string(path);
  readWarned_ = false;
  cache_.reset();
}

const IniFile::Cache& IniFile::current() const {
  struct stat info;
  if (cache_ && cache_->settled && ::stat(cache_->filePath.c_str(), &info) == 0 && sameFile(info, cache_->info)) {
    return *cache_;
  }
  const timespec now = stampClock();
  auto fresh = std::make_unique<Cache>();
  fresh->filePath = resolvePath(path_);
  int error = 0;
  std::vector<unsigned char> bytes;
  if (fresh->filePath.empty()) {
    error = EPERM;  // refused, and already reported
  } else {
    // Taken before the read: a change after it shows at the next stat.
    bool known = ::stat(fresh->filePath.c_str(), &fresh->info) == 0;
    if (!readFile(path_, bytes, &error)) known = false;
    fresh->settled = known && before(fresh->info.st_mtim, now) && before(fresh->info.st_ctim, now);
  }
  fresh->digest = digestOf(bytes);
  if (error == 0 && cache_ && cache_->doc.error == 0 && fresh->digest == cache_->digest) {
    fresh->doc = std::move(cache_->doc);
  } else {
    cache_.reset();  // one copy of a large file at a time
    fresh->doc = Document::parse(bytes, error);
  }
  cache_ = std::move(fresh);
  return *cache_;
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const {
  if (path_.empty()) return std::nullopt;
  const Cache& cache = current();
  const int error = cache.doc.error;
  if (error != 0 && !std::exchange(readWarned_, true)) {
    logError("read", displayPath(path_) + ": " + std::strerror(error) + " (settings read as their defaults)");
  }
  if (error == 0) readWarned_ = false;
  auto at = cache.doc.findEntry(trim(section), trim(key));
  if (!at) return std::nullopt;
  std::string_view value = classify(cache.doc.lines[*at]).value;
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

int IniFile::getInt(std::string_view section, std::string_view key, int def) const {
  auto value = find(section, key);
  return value ? leadingInt(*value) : def;
}

float IniFile::getFloat(std::string_view section, std::string_view key, float def) const {
  auto value = find(section, key);
  return value ? leadingFloat(*value) : def;
}

std::string IniFile::getString(std::string_view section, std::string_view key, std::string_view def) const {
  auto value = find(section, key);
  return value ? *value : std::string(def);
}

void IniFile::setInt(std::string_view section, std::string_view key, int value) {
  setString(section, key, std::to_string(value));
}

void IniFile::setFloat(std::string_view section, std::string_view key, float value) {
  setString(section, key, formatFloat(value));
}

void IniFile::setString(std::string_view section, std::string_view key, std::string_view value) {
  if (path_.empty()) return;
  section = trim(section);
  key = trim(key);
  if (!writable(section, key, value)) {
    return logError("IniFile::setString", "refused [" + displayPath(section) + "] " + displayPath(key));
  }
  current();
  Cache& cache = *cache_;
  const std::string notWritten =
      " (left as it is: [" + displayPath(section) + "] " + displayPath(key) + " not written)";
  // Writing over a file that could not be read would drop every other setting.
  if (cache.doc.error != 0) {
    return logError("read", displayPath(path_) + ": " + std::strerror(cache.doc.error) + notWritten);
  }
  // The rename would replace a file the player made read-only: only the
  // folder's permission governs it.
  const std::string target = resolvePath(path_);
  if (::access(target.c_str(), W_OK) != 0 && errno != ENOENT) {
    return logError("write", displayPath(path_) + ": " + std::strerror(errno) + notWritten);
  }
  cache.doc.set(section, key, trim(value));
  std::string text = cache.doc.text();
  const timespec now = stampClock();
  if (!replaceFile(path_, target, text) || ::stat(cache.filePath.c_str(), &cache.info) != 0) {
    cache_.reset();
    return;
  }
  cache.digest = std::hash<std::string_view>()(text);
  cache.settled = before(cache.info.st_mtim, now) && before(cache.info.st_ctim, now);
}

}  // namespace engine
