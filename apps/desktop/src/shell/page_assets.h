// The page's files, which ship inside the executable, and the content-security policy that they run under.
#pragma once

#include <span>
#include <string_view>

#include "base/blocking_pool.h"
#include "host/scheme.h"

namespace velmor {

/// How every address of the page begins.
inline constexpr std::string_view page_origin = "velmor://localhost/";

struct AssetEntry {
  /// Begins with "/".
  std::string_view key;
  std::size_t size;
  /// One Brotli stream.
  std::string_view compressed;
};

struct PageAssets {
  /// Sorted by key.
  std::span<const AssetEntry> files;
  /// The policy's source expressions for the script files, separated by spaces.
  std::string_view script_hashes;
};

/// A path that names no file gives the page itself.
host::SchemeResponse serve_page_asset(const PageAssets& assets, std::string_view path);
host::Scheme page_scheme(PageAssets assets, BlockingPool& pool);

/// Whether any frame of the page may go to this address: the page itself, the embed server or the player in it.
bool is_page_navigation_allowed(std::string_view address);

}  // namespace velmor
