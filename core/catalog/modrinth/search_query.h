// A search as Modrinth takes it. Filters are texts in a small language of Modrinth's own, so each is checked first.
#pragma once

#include "catalog/search.h"
#include "net/url.h"

namespace velmor::modrinth {

Result<Parameters> search_parameters(std::string_view query, std::string_view kind, std::uint64_t offset,
                                     const SearchOptions& options);

}  // namespace velmor::modrinth
