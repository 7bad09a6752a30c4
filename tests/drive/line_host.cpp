#include "line_host.h"

#include <cstdio>
#include <iostream>
#include <thread>

#include "base/cleanup.h"
#include "host/protocol.h"
#include "os/system.h"

namespace velmor {
namespace {

void write_line(std::string text) {
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int LineHost::run(std::function<void(host::Message)> on_message) {
  std::thread([this, on_message] { read_input(on_message); }).detach();
  while (true) {
    auto loop = loop_.lock();
    changed_.wait(loop, [&] { return loop->exit_code || !loop->queue.empty(); });
    if (loop->exit_code) return *loop->exit_code;
    auto work = std::move(loop->queue.front());
    loop->queue.pop_front();
    loop.unlock();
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
  const auto label = options.label;
  if (!windows_.try_emplace(label, std::move(options)).second) return fail("The window {} is already open", label);
  return {};
}

void LineHost::control_window(std::string_view label, host::WindowAction action) {
  if (action != host::WindowAction::close && action != host::WindowAction::destroy) return;
  if (const auto window = windows_.find(label); window != windows_.end()) {
    windows_.extract(window).mapped().on_destroyed();
  }
}

std::vector<Path> LineHost::choose_files(host::FileDialog dialog) {
  const auto downloads = os::downloads_folder();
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
