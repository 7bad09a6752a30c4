// CurseForge's files and numbers in the launcher's terms. A file is checked before any use: its name becomes a path,
// and its digest is all that vouches for the download.
#pragma once

#include "catalog/curseforge/records.h"
#include "catalog/version.h"

namespace velmor {

Result<> validate_curseforge_file(const curseforge::File& file);
/// In the letter case that CurseForge gave.
Result<std::string> curseforge_file_sha1(const curseforge::File& file);
/// Validates the file first.
Result<Version> curseforge_file_to_version(const curseforge::File& file);

/// For "modpack" and the content kinds.
Result<std::uint64_t> curseforge_class_id(std::string_view kind);
/// The content folder into which the project's files go.
Result<std::string_view> curseforge_class_folder(const curseforge::Mod& project);
Result<std::uint64_t> curseforge_loader_type(std::string_view loader);

}  // namespace velmor
