// A search as CurseForge takes it, and its answer in the shape that the page knows from Modrinth.
#pragma once

#include "catalog/curseforge/records.h"
#include "net/url.h"

namespace velmor::curseforge {

inline constexpr std::uint64_t max_page_size = 50;
/// No listing can be read beyond this position.
inline constexpr std::uint64_t max_results = 10'000;

Result<Parameters> search_parameters(std::string_view query, std::string_view kind, std::uint64_t offset,
                                     const SearchOptions& options);

/// Leaves out projects of other games and classes.
Search to_search(const Page<Mod>& page, std::uint64_t class_id);

}  // namespace velmor::curseforge
