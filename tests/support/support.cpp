/*
 * Gives tests real files, folders and ZIP archives on disk, and reads them back. A Sandbox owns
 * one temporary folder for its lifetime, while the free functions work on whatever path they are
 * given.
 */
#include "support/support.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmor::test {

namespace fs = std::filesystem;

Sandbox::Sandbox() {
  std::string pattern = fs::temp_directory_path() / "velmor-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  path_ = fs::canonical(pattern);
}

Sandbox::~Sandbox() {
  // With an error code remove_all reports a failed deletion here rather than throwing from a
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Path put_file(const Path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string file_text(const Path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  // An empty file sets the string stream's failbit, but str() still returns an empty text.
  return (std::ostringstream() << file.rdbuf()).str();
}

std::vector<std::string> names_in(const Path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory iterator gives no fixed order, so sorting lets tests compare whole lists.
  std::ranges::sort(names);
  return names;
}

Path put_zip(const Path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  // libzip writes no file for an archive without entries, which is only its end record.
  if (entries.empty()) return put_file(path, std::string("PK\5\6") + std::string(18, '\0'));

  fs::create_directories(path.parent_path());
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  for (const auto& [name, bytes] : entries) {
    if (name.ends_with('/')) {
      zip_dir_add(archive, name.c_str(), 0);
    } else {
      // libzip does not copy the buffer and reads it only in zip_close, so entries must stay alive
      // and unchanged until then.
      zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path.string());
  return path;
}

std::optional<Path> sample(const Path& relative) {
  const char* folder = std::getenv("VELMOR_SAMPLES");
  const auto path = Path(folder ? folder : "../shared/samples") / relative;
  return fs::exists(path) ? std::optional(path) : std::nullopt;
}

}  // namespace velmor::test
