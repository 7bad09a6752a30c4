// Paths as values. A name is bytes: it is carried unchanged, and made valid text only where it is shown or written.
#pragma once

#include <fmt/core.h>

#include <filesystem>

namespace velmor {

/// Only the lexical side of the standard type is used; everything that touches the disk is in "os/file.h".
using Path = std::filesystem::path;

/// Whether `path` is `folder` or lies below it, component by component.
bool is_within(const Path& path, const Path& folder);

}  // namespace velmor

template <>
struct fmt::formatter<velmor::Path> {
  constexpr auto parse(format_parse_context& context) { return context.begin(); }
  auto format(const velmor::Path& path, format_context& context) const {
    return fmt::format_to(context.out(), "{}", path.native());
  }
};
