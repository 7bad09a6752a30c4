// Addresses. They are parsed by the same library that sends them, so that a check and a request cannot disagree.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace velmor {

struct Url {
  /// The whole address in its normal form.
  std::string text;
  std::string scheme;
  /// In lower case.
  std::string host;
  /// None for the scheme's default, written or not.
  std::optional<std::uint16_t> port;
  /// Still percent-encoded, as is the query.
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  bool has_credentials = false;

  static Result<Url> parse(std::string_view text);
  /// The address that `reference`, such as a redirect's location, names from here.
  Result<Url> resolve(std::string_view reference) const;

  /// Whether this is https on the default port, without credentials, and on exactly one of these hosts.
  bool is_https_on(std::initializer_list<std::string_view> hosts) const;
  /// The decoded value of the first query parameter with this name.
  std::optional<std::string> parameter(std::string_view name) const;
};

using Parameters = std::vector<std::pair<std::string, std::string>>;

/// Leaves only letters, digits and "-._~" as they are.
std::string percent_encode(std::string_view text);
std::string percent_decode(std::string_view text);
/// A query or a form body.
std::string encode_parameters(const Parameters& parameters);

/// `path` begins with "/" and is taken as it stands.
std::string https_url(std::string_view host, std::string_view path, const Parameters& query = {});

/// Whether an address is on one of the catalogues' content delivery hosts.
bool is_allowed_download_host(std::string_view url);

}  // namespace velmor
