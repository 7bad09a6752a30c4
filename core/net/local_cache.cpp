/*
 * Copies a wanted file from a second folder of the same layout and accepts it only when size and
 * digest fit. `reuse_local_file` maps the target to its source, hashes the blocks while copying
 * them to a temporary file, and publishes that under the target's name last. An unusable source
 * gives false, a failing copy an error.
 */
#include "net/local_cache.h"

#include <algorithm>

#include "base/text.h"
#include "files/checked_file.h"
#include "files/flush_batch.h"

namespace velmor {

LocalCache::LocalCache(Path source_root, Path destination_root)
    : source_root_(std::move(source_root)), destination_root_(std::move(destination_root)) {}

std::optional<Path> LocalCache::source_of(const Path& target) const {
  // Joining an empty name ends the root with a slash, so the root /data/game does not match
  // /data/game2/assets.
  const auto root = (destination_root_ / "").native();
  if (!target.native().starts_with(root)) return std::nullopt;

  const auto relative = std::string_view(target.native()).substr(root.size());
  const auto components = split(relative, '/');
  const bool is_mirrored = components[0] == "assets" || components[0] == "versions" || components[0] == "libraries";
  const bool is_plain = std::ranges::none_of(components, [](auto name) { return name == "." || name == ".."; });
  return is_mirrored && is_plain ? std::optional(source_root_ / relative) : std::nullopt;
}

Result<bool> LocalCache::reuse_local_file(const Path& target, std::string_view digest,
                                          std::optional<std::uint64_t> size, FlushBatch* batch) {
  const auto algorithm = algorithm_of(digest);
  const auto source_path = source_of(target);
  if (!algorithm || !source_path) return false;
  auto source = os::File::open(*source_path);
  if (!source) return false;
  const auto info = source->info();
  // An unknown size is compared with itself and so passes.
  if (!info || info->size != size.value_or(info->size)) return false;

  auto temporary = TRY(TemporaryFile::beside(target));
  CheckedFile copy(std::move(temporary), {*algorithm});
  // Trouble with the source only means a download. Trouble with the copy would spoil that too, so it is the outcome.
  Result<> written;
  const auto read = source->read_blocks([&](std::string_view block) -> Result<> {
    // The size was taken before reading, so this stops a source that is still being written to.
    if (copy.size() + block.size() > info->size) return fail("The file is growing");
    return written = copy.write(block);
  });
  TRY(std::move(written));
  if (!read || copy.size() != info->size || !equals_ignoring_ascii_case(copy.digest(*algorithm), digest)) return false;

  TRY(flush(copy.temporary(), batch));
  TRY(copy.temporary().publish_as(target));
  ++files_reused_;
  bytes_reused_ += copy.size();
  return true;
}

}  // namespace velmor
