// Whole-file writes of the script pipeline, checked up to the close.
#include "script/runtime/file_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform.h"

namespace script {

// Resolves the path, truncates or creates the file, writes all bytes in one call, then closes; a
// failure of either the write or the close gives CannotWrite.
WriteStatus writeWholeFile(const std::string& path, std::string_view bytes, std::string& reason) {
  const std::string target = engine::resolvePath(path);
  // An empty resolution of a non-empty path means the resolver refused it, so it is reported as a
  // permission error.
  if (target.empty() && !path.empty()) {
    reason = engine::fileErrorText(EPERM);  // refused, and reported
    return WriteStatus::CannotOpen;
  }
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return WriteStatus::CannotOpen;
  }
  // A full disk often shows only when the buffered bytes are flushed by the close.
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved before fclose, which may set errno anew, so a failed write reports its own cause.
  int error = errno;
  bool closed = std::fclose(file) == 0;
  if (written && closed) return WriteStatus::Ok;
  // With the write done, only the close failed, so errno holds its cause.
  reason = std::strerror(written ? errno : error);
  return WriteStatus::CannotWrite;
}

FileWriter::~FileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

WriteStatus FileWriter::open(const std::string& path, std::string& reason) {
  const std::string target = engine::resolvePath(path);
  if (target.empty() && !path.empty()) {
    reason = engine::fileErrorText(EPERM);
    return WriteStatus::CannotOpen;
  }
  file_ = std::fopen(target.c_str(), "wb");
  if (file_ == nullptr) {
    reason = std::strerror(errno);
    return WriteStatus::CannotOpen;
  }
  return WriteStatus::Ok;
}

void FileWriter::write(std::string_view bytes) {
  // After the first failure, later pieces are skipped so error_ keeps the first cause.
  if (file_ == nullptr || failed_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    error_ = errno;
  }
}

WriteStatus FileWriter::finish(std::string& reason) {
  // Cleared so the destructor never closes it twice; finishing a writer that never opened gives
  // CannotWrite.
  bool closed = file_ != nullptr && std::fclose(file_) == 0;
  file_ = nullptr;
  if (!failed_ && closed) return WriteStatus::Ok;
  reason = std::strerror(failed_ ? error_ : errno);
  return WriteStatus::CannotWrite;
}

// For example, "a.lst" and "Permission denied" give "a.lst (Permission denied)".
std::string fileAndReason(const std::string& path, const std::string& reason) {
  return path + " (" + reason + ")";
}

}  // namespace script
