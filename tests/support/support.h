// What the C++ unit tests share: matchers for Results, and real files in a throw-away folder.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/result.h"

namespace velmor::test {

/// The failure's full text, or "ok": `EXPECT_EQ(outcome(save()), "ok")`.
template <class T>
std::string outcome(const Result<T>& result) {
  return result ? "ok" : result.error().text();
}

/// The value; a failure ends the test with its text.
template <class T>
T must(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().text());
  return *std::move(result);
}

/// A canonical folder that is deleted with everything in it.
class Sandbox {
 public:
  Sandbox();
  Sandbox(const Sandbox&) = delete;
  ~Sandbox();

  const Path& path() const { return path_; }
  Path operator/(const Path& relative) const { return path_ / relative; }

 private:
  Path path_;
};

/// Creates missing folders, and returns `path`.
Path put_file(const Path& path, std::string_view bytes);
std::string file_text(const Path& path);
/// Sorted.
std::vector<std::string> names_in(const Path& folder);

/// An archive of these names and contents; a name that ends in "/" is a folder. Returns `path`.
Path put_zip(const Path& path, const std::vector<std::pair<std::string, std::string>>& entries);

/// A document of a real service, such as "mojang/profile-1.21.1.json"; none when the samples are not on this machine.
std::optional<Path> sample(const Path& relative);

}  // namespace velmor::test
