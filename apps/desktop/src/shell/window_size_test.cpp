/*
 * Checks which saved files are taken and how their size is fitted, then which recorded sizes reach
 * the file.
 */
#include "shell/window_size.h"

#include <filesystem>

#include "support/support.h"

namespace velmor {
namespace {

TEST(WindowSize, OpensAtTheSavedSizeAsFarAsItIsUsableAndFits) {
  constexpr host::Size usual{1216, 668}, desktop{1920, 1040};
  // A size may also be written as an array. On the 1920 × 1040 desktop the margin leaves 1888 ×
  // 992; on 640 × 480 it leaves 608 × 432, so the minimum wins.
  const struct {
    std::string file;
    std::optional<host::Size> work_area;
    host::Size expected;
  } cases[] = {
      {R"({"width":1365.5,"height":700,"other":1})", desktop, {1365.5, 700}},
      {"[1000, 700]", desktop, {1000, 700}},
      {"[5000, 5000]", desktop, {1888, 992}},
      {"[5000, 5000]", std::nullopt, {5000, 5000}},
      {"[400, 300]", desktop, {760, 600}},
      {"[1000, 700]", host::Size{640, 480}, {760, 600}},
      {R"({"width":0,"height":700})", desktop, usual},
      {R"({"width":1000})", desktop, usual},
      {R"({"width":1000,"height":700} x)", desktop, usual},
  };
  const test::Sandbox data;
  for (const auto& [file, work_area, expected] : cases) {
    test::put_file(data / "window-size.json", file);
    host::WindowOptions window{.size = usual, .minimum_size = {760, 600}};
    WindowSize(data.path()).apply_window_size(window, work_area);
    EXPECT_EQ(window.size, expected) << file;
    // Centring shows that a saved size was applied; an unusable file must leave the window as it
    // was.
    EXPECT_EQ(window.centred, expected != usual) << file;
  }
}

TEST(WindowSize, KeepsTheLastNormalSizeAndTriesAFailedSaveAgain) {
  const test::Sandbox data;
  const auto file = data / "window-size.json";
  WindowSize size(data.path());
  size.record_window_size({.size = {1000, 700}});
  size.record_window_size({.size = {1920, 1040}, .maximized = true});

  // A folder in the file's place makes the first save fail, and the change must stay pending for
  // the second.
  std::filesystem::create_directory(file);
  size.save_window_size(true);
  std::filesystem::remove(file);
  size.save_window_size(true);
  EXPECT_EQ(test::file_text(file), R"({"width":1000.0,"height":700.0})");

  // The same size again is no change, so even a forced save must not bring the file back.
  std::filesystem::remove(file);
  size.record_window_size({.size = {1000, 700}});
  size.save_window_size(true);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace velmor
