// Whole-file writes of the script pipeline (listings, assembled files), with the reason of a failure.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace script {

enum class WriteStatus {
  Ok,
  CannotOpen,   // the file could not be created or truncated
  CannotWrite,  // opened, but the bytes or the close failed (a full disk, a size limit)
};

// Writes [bytes] to the game path [path] (through the engine's path
// resolver), replacing the file. On failure [reason] gets the system's text
// for the cause ("No space left on device").
[[nodiscard]] WriteStatus writeWholeFile(const std::string& path, std::string_view bytes, std::string& reason);

// A file written piece by piece with writeWholeFile's checks and results:
// open, any number of writes, then finish. A writer destroyed unfinished
// closes the file and leaves what was written.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Ok or CannotOpen (with [reason]), as writeWholeFile opens.
  [[nodiscard]] WriteStatus open(const std::string& path, std::string& reason);
  // Appends [bytes]; after a failed write the rest is not written.
  void write(std::string_view bytes);
  // Closes the file: Ok, or CannotWrite with the reason of the first failed write or of the close.
  [[nodiscard]] WriteStatus finish(std::string& reason);

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
};

// "[path] ([reason])": how the pipeline's messages name a file it could not write.
std::string fileAndReason(const std::string& path, const std::string& reason);

}  // namespace script
