// The program's own address schemes, through which its page loads files and pictures.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmor::host {

struct SchemeRequest {
  /// Both are still percent-encoded.
  std::string path;
  std::string query;
};

struct SchemeResponse {
  unsigned status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

/// To be called once, from any thread.
using SchemeResponder = std::move_only_function<void(SchemeResponse)>;

struct Scheme {
  std::string name;
  /// Runs on the main thread.
  std::function<void(SchemeRequest, SchemeResponder)> serve;
};

}  // namespace velmor::host
