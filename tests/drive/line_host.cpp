/*
 * Runs the app without windows: calls arrive as lines of standard input, and answers, events and
 * opened windows leave as lines of standard output. A reader thread turns each line into queued
 * work, which `run` does piece by piece on its caller's thread. Page loads have a thread of their
 * own and hand their result back through the same queue.
 */
#include "line_host.h"

#include <cstdio>
#include <iostream>
#include <thread>

#include "base/cleanup.h"
#include "host/protocol.h"
#include "json/json.h"
#include "net/http.h"
#include "os/environment.h"

namespace velmor {
namespace {

void write_line(std::string text) {
  text += '\n';
  // Text and newline go out in one call, so lines from different threads do not mix.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int LineHost::run(std::function<void(host::Message)> on_message) {
  std::thread([this, on_message] { read_input(on_message); }).detach();
  while (true) {
    auto loop = loop_.lock();
    changed_.wait(loop, [&] { return loop->exit_code || !loop->queue.empty(); });
    if (const auto code = loop->exit_code) {
      loop.unlock();
      // Stops and joins a page load. The lock must be free by now, as the load may be waiting for
      // it in `post`.
      load_ = {};
      return *code;
    }
    auto work = std::move(loop->queue.front());
    loop->queue.pop_front();
    loop.unlock();
    // Runs without the lock, because work may itself post or exit.
    work();
  }
}

void LineHost::read_input(const std::function<void(host::Message)>& on_message) {
  // Shared by the input and by every open call: the last of them to finish ends the program.
  const auto keep_running = std::make_shared<Cleanup>([this] { exit(0); });
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    host::Message message{"main", line, [keep_running](std::string text) { write_line(std::move(text)); }};
    post([on_message, message = std::move(message)]() mutable { on_message(std::move(message)); });
  }
}

void LineHost::exit(int code) {
  // The first code stays: the 0 at the end of the input does not replace an earlier 1.
  if (const auto loop = loop_.lock(); !loop->exit_code) loop->exit_code = code;
  changed_.notify_one();
}

void LineHost::post(std::move_only_function<void()> work) {
  loop_.lock()->queue.push_back(std::move(work));
  changed_.notify_one();
}

void LineHost::emit(std::string_view event, std::string_view payload_json) {
  write_line(host::event_message(event, payload_json));
}

Result<> LineHost::open_window(host::WindowOptions options) {
  // Copied first, because `options` is moved into the map.
  const auto label = options.label;
  const auto [window, is_new] = windows_.try_emplace(label, std::move(options));
  if (!is_new) return fail("The window {} is already open", label);
  write_line(fmt::format(R"({{"window":{}}})", json::write(label).value_or("null")));
  if (window->second.content == host::WindowContent::foreign) navigate(label, window->second.address);
  return {};
}

void LineHost::navigate(const std::string& label, const std::string& address) {
  const auto window = windows_.find(label);
  if (window == windows_.end() || !window->second.allow_navigation(address)) return;

  load_ = std::jthread([this, label, address](std::stop_token stop) {
    // Redirects are not followed here but go back through `navigate`, so `allow_navigation` is
    // asked about each target.
    const auto page = HttpClient().send({.url = address, .redirect_limit = 0, .stop = stop});
    if (page && page->is_success()) return;
    const auto location = page ? page->header("location") : std::nullopt;
    const auto next = location ? page->url.resolve(*location) : fail("The page did not load");
    // Posted, because `navigate` replaces `load_` and a thread cannot join itself.
    post(
        [this, label, next] { next ? navigate(label, next->text) : control_window(label, host::WindowAction::close); });
  });
}

void LineHost::control_window(std::string_view label, host::WindowAction action) {
  if (action != host::WindowAction::close && action != host::WindowAction::destroy) return;
  if (const auto window = windows_.find(label); window != windows_.end()) {
    // Taken out of the map before the callback runs, so that the callback can open the same label
    // again.
    windows_.extract(window).mapped().on_destroyed();
  }
}

std::vector<Path> LineHost::choose_files(host::FileDialog dialog) {
  const auto downloads = os::downloads_folder();
  // Only a save dialog gets a file, under its suggested name; others get an empty list.
  if (dialog.purpose != host::FileDialog::Purpose::save_file || !downloads) return {};
  return {*downloads / dialog.suggested_name};
}

Result<> LineHost::open_url(std::string_view url) {
  report("open url {}", url);
  return {};
}

Result<> LineHost::open_folder(const Path& folder) {
  report("open folder {}", folder);
  return {};
}

}  // namespace velmor
