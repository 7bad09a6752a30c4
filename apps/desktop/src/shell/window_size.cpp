/*
 * Keeps the last normal size of a window in memory and in a small JSON file. Recording a new size
 * notes the time, saving writes once that time is far enough back or when forced, and applying
 * fits the size to the screen.
 */
#include "shell/window_size.h"

#include <algorithm>
#include <cmath>

#include "files/json_file.h"

namespace velmor {

template <>
constexpr auto json::fields<host::Size> = json::record(  //
    "Size", json::field<&host::Size::width>("width"), json::field<&host::Size::height>("height"));

namespace {

constexpr auto settling_time = 750ms;
/// What stays free around a window that is as large as it may open.
constexpr host::Size screen_margin{32, 48};

bool is_usable(host::Size size) {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

std::optional<host::Size> load_window_size(const Path& path) {
  const auto size = read_json_cache<host::Size>(path);
  return is_usable(size) ? std::optional(size) : std::nullopt;
}

// The minimum is applied last and so wins on a small screen: saved 1000, available 608 and minimum
// 760 give 760.
double fit(double saved, double minimum, double available) { return std::max(std::min(saved, available), minimum); }

}  // namespace

WindowSize::WindowSize(const Path& data_directory)
    : path_(data_directory / "window-size.json"), state_({.size = load_window_size(path_)}) {}

void WindowSize::apply_window_size(host::WindowOptions& window, std::optional<host::Size> work_area) const {
  const auto saved = state_.lock()->size;
  if (!saved) return;
  // With no known work area the saved size limits itself, so just the minimum still counts.
  const auto available =
      work_area ? host::Size{work_area->width - screen_margin.width, work_area->height - screen_margin.height} : *saved;
  window.size = {fit(saved->width, window.minimum_size.width, available.width),
                 fit(saved->height, window.minimum_size.height, available.height)};
  window.centred = true;
}

void WindowSize::record_window_size(const host::WindowState& window) {
  if (window.minimized || window.maximized || window.full_screen || !is_usable(window.size)) return;
  // An unchanged size does not restart the settling time. The size and the time are set together,
  // so a pending change has a size to write.
  if (const auto state = state_.lock(); state->size != window.size) *state = {window.size, Clock::now()};
}

void WindowSize::save_window_size(bool force) {
  // Held during the write as well: a size recorded in between would otherwise be marked as saved
  // by the reset below.
  const auto state = state_.lock();
  if (!state->changed_at || (!force && Clock::now() - *state->changed_at < settling_time)) return;
  const auto saved = write_json_file(path_, *state->size, json::Style::compact);
  if (!saved) return report("Could not save launcher window size: {}", saved.error());
  state->changed_at.reset();
}

}  // namespace velmor
