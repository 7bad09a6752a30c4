/*
 * Lists the logs of an instance and reads one of them as redacted text, whole or only its last
 * lines. A read checks the name, the folder and the kind of file before it opens anything, then
 * takes plain or unpacked bytes up to a limit, turns them into valid UTF-8 and redacts them. The
 * tail is cut from that finished text, so both ways of reading share the same checks. Nothing is
 * kept between calls.
 */
#include "game/logs/saved_logs.h"

#include <zlib.h>

#include <algorithm>

#include "base/cleanup.h"
#include "os/file.h"

namespace velmor {

template <>
constexpr auto json::fields<SavedLogFile> = json::record("SavedLogFile",  //
                                                         json::field<&SavedLogFile::name>("name"),
                                                         json::field<&SavedLogFile::modified>("modified"));
VELMOR_JSON_RECORD(SavedLogFile);

template <>
constexpr auto json::fields<LogTail> = json::record("LogTail",  //
                                                    json::field<&LogTail::lines>("lines"),
                                                    json::field<&LogTail::truncated>("truncated"));
VELMOR_JSON_RECORD(LogTail);

namespace {

// 8 << 20 is 8,388,608 bytes. For a packed log it bounds the unpacked size, so a small file that
// expands enormously is cut off too.
constexpr std::size_t max_log_bytes = 8 << 20;
constexpr std::size_t max_tail_lines = 5000;

// Without a separator the name stays a single component of the folder, and the required ending
// rules out "." and "..". A NUL would end the path early in system calls, so that "a\0.log" would
// open "a".
bool is_log_name(std::string_view name) {
  const bool is_plain = is_valid_utf8(name) && !name.contains('/') && !name.contains('\\') && !name.contains('\0');
  return is_plain && (name.ends_with(".log") || name.ends_with(".log.gz"));
}

/// Whether it exists.
Result<bool> check_logs_folder(const Path& folder) {
  // The entry itself is examined, so a link is reported as a link instead of being taken for the
  // folder it leads to.
  const auto entry = TRY(os::find_entry(folder).context("Could not read the folder {}", folder));
  if (!entry) return false;
  if (entry->is_link()) return fail("The logs folder must not be a symbolic link");
  if (!entry->is_directory()) return fail("The logs path is not a folder");
  return true;
}

Result<os::File> open_log(const Path& folder, std::string_view name) {
  if (!is_log_name(name)) return fail("Invalid log filename");
  // A missing folder is no failure here; looking up the file in it fails next and gives the error.
  TRY(check_logs_folder(folder));
  const auto path = folder / name;
  const auto entry =
      TRY(os::link_info(path).context("Could not open {}", path).context("Could not open the selected log"));
  if (!entry.is_file()) {
    const auto advice = entry.is_link() ? "Replace the link with what it leads to, or remove it, then try again"
                                        : in_the_way("Something other than a file where that log belongs");
    return fail(CoreError::advising(
        fmt::format("The selected log must be a regular file, and {} is not one. {}", path, advice)));
  }
  return os::File::open(path).context("Could not open {}", path).context("Could not open the selected log");
}

// Returns at most `limit` bytes. A caller that must notice a longer file asks for one byte more
// than it accepts.
Result<std::string> unpack_up_to(os::File file, std::size_t limit) {
  const auto stream = gzdopen(file.descriptor().number(), "rb");
  if (!stream) return fail(CoreError::from_system(errno));
  // gzdopen has taken over the descriptor, and gzclose will close it. Releasing it only after
  // success means that it is closed exactly once on either path.
  file.descriptor().release();
  const Cleanup close([&] { gzclose(stream); });

  std::string bytes(limit, '\0');
  const int count = gzread(stream, bytes.data(), static_cast<unsigned>(limit));
  int status = Z_OK;
  gzerror(stream, &status);
  // A file that ends in the middle of its data sets an error status, and zlib passes input without
  // a gzip header through as it is, which gzdirect reveals. Stopping at the limit is no error.
  // Past this check the count is not negative, so the resize below is valid.
  if (status != Z_OK || gzdirect(stream)) return fail("It is not a complete gzip file");
  bytes.resize(count);
  return bytes;
}

}  // namespace

Result<std::vector<SavedLogFile>> list_log_files(const Path& instance_directory) {
  const auto folder = instance_directory / "logs";
  std::vector<SavedLogFile> files;
  if (!TRY(check_logs_folder(folder))) return files;

  auto entries = TRY(os::list_directory(folder).context("Could not read the folder {}", folder));
  for (auto& entry : entries) {
    if (!is_log_name(entry.name)) continue;
    // The game may have rolled it over since the listing.
    const auto info = os::link_info(folder / entry.name);
    if (info && info->is_file()) files.push_back({std::move(entry.name), unix_milliseconds(info->modified)});
  }
  // Equal times fall back to the name, which keeps the order the same from one listing to the
  // next.
  std::ranges::sort(files, [](const SavedLogFile& a, const SavedLogFile& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.name < b.name;
  });
  return files;
}

Result<std::string> read_saved_log(const Path& instance_directory, std::string_view name, const Redactor& redactor) {
  auto file = TRY(open_log(instance_directory / "logs", name));
  auto read =
      name.ends_with(".gz") ? unpack_up_to(std::move(file), max_log_bytes + 1) : file.read_up_to(max_log_bytes + 1);
  const auto bytes = TRY(std::move(read)
                             .context("Could not read {}", instance_directory / "logs" / name)
                             .context("Could not read the selected log"));
  // Reading asked for 8,388,609 bytes: a log of exactly 8,388,608 passes, and one byte more is
  // refused instead of being shown cut off.
  if (bytes.size() > max_log_bytes) return fail("This log exceeds the 8 MiB viewing limit");

  auto text = to_valid_utf8(bytes);
  redactor.redact(text);
  return text;
}

Result<LogTail> read_log_tail(const Path& instance_directory, std::string_view name, const Redactor& redactor) {
  const auto text = TRY(read_saved_log(instance_directory, name, redactor));
  const auto lines = split_lines(text);
  // With 5,003 lines the last 5,000 are shown and truncated is true; with 12 lines all are shown
  // and it is false.
  const auto shown = std::span(lines).last(std::min(lines.size(), max_tail_lines));
  return LogTail{{shown.begin(), shown.end()}, shown.size() < lines.size()};
}

}  // namespace velmor
