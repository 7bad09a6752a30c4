// Unpacking the ZIP archives of an installation: native libraries, Java runtimes and loader installers.
#pragma once

#include <span>

#include "files/zip_archive.h"

namespace velmor {

/// Refuses links and names that leave `destination`. What was written before a failure stays.
Result<> extract_java_archive(const Path& archive, const Path& destination,
                              std::span<const std::string> skipped_prefixes = {});

/// Replaces `target` in one step, without flushing it.
Result<> extract_zip_entry(const ZipArchive& archive, const ZipEntry& entry, const Path& target);

}  // namespace velmor
