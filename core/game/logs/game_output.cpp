/*
 * Joins blocks that may be cut anywhere into lines, and gathers the lines of an XML event until
 * its closing tag. A complete event is formatted into one text, and other lines pass through as
 * they are. An event that is interrupted, malformed or too long falls back to its raw lines.
 * `finish` has to follow the last `add`, or an unfinished line or event stays in the buffers.
 */
#include "game/logs/game_output.h"

#include <fmt/core.h>
#include <pugixml.hpp>

#include <ctime>
#include <optional>
#include <utility>

#include "base/text.h"

namespace velmor {
namespace {

constexpr std::string_view event_start = "<log4j:Event ";
constexpr std::string_view event_end = "</log4j:Event>";
constexpr std::size_t max_event_bytes = 1 << 20;

// In the machine's time zone, with the milliseconds dropped: 1700000007123 becomes second
// 1700000007, which ends in :27.
std::string time_of_day(long long unix_milliseconds) {
  const std::time_t seconds = unix_milliseconds / 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  return fmt::format("{:02}:{:02}:{:02}", local.tm_hour, local.tm_min, local.tm_sec);
}

/// A text that holds "]]>" arrives in several sections.
void append_content(std::string& text, pugi::xml_node element) {
  for (const auto section : element.children()) text += section.value();
  while (text.ends_with('\n')) text.pop_back();
}

std::optional<std::string> format_event(std::string_view xml) {
  pugi::xml_document document;
  // pugixml takes "log4j:" as a plain part of the name, so the fragment parses without a namespace
  // declaration.
  if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)) return std::nullopt;

  const auto event = document.document_element();
  auto text = fmt::format("[{}] [{}/{}]: ",
                          time_of_day(event.attribute("timestamp").as_llong()),
                          event.attribute("thread").value(),
                          event.attribute("level").value());
  append_content(text, event.child("log4j:Message"));
  if (const auto thrown = event.child("log4j:Throwable")) append_content(text += '\n', thrown);
  return text;
}

}  // namespace

void GameOutput::add(std::string_view block) {
  while (true) {
    const auto end = block.find('\n');
    // Only what still fits is kept, and the rest of an overlong line is skipped up to its line
    // feed. The buffer never exceeds the limit, so the subtraction cannot wrap.
    unfinished_line_ += block.substr(0, std::min(end, max_line_bytes - unfinished_line_.size()));
    if (end == std::string_view::npos) return;
    take_line(without_suffix(unfinished_line_, "\r"));
    unfinished_line_.clear();
    block.remove_prefix(end + 1);
  }
}

void GameOutput::finish() {
  // Goes before giving up the event, because this last line may be the one that closes it.
  if (!unfinished_line_.empty()) add("\n");
  give_up_event();
}

void GameOutput::take_line(std::string_view line) {
  // Indentation is ignored only for recognising tags. A blank line finds no character, and the
  // minimum then makes `content` empty.
  const auto content = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
  // The game's layout puts an empty line after every event.
  if (std::exchange(follows_event_, false) && content.empty()) return;

  if (content.starts_with(event_start)) {
    // A new start tag means that the event before it never ended.
    give_up_event();
  } else if (unfinished_event_.empty()) {
    return emit(std::string(line));
  }

  unfinished_event_.append(line) += '\n';
  if (content.ends_with(event_end)) {
    if (auto text = format_event(unfinished_event_)) {
      unfinished_event_.clear();
      follows_event_ = true;
      return emit(std::move(*text));
    }
    give_up_event();
  } else if (unfinished_event_.size() > max_event_bytes) {
    // Tested after appending, so the buffer passes the limit by one line at most.
    give_up_event();
  }
}

/// What only looked like an event is shown as it was printed.
void GameOutput::give_up_event() {
  if (unfinished_event_.empty()) return;
  for (const auto line : split_lines(unfinished_event_)) emit(std::string(line));
  unfinished_event_.clear();
}

void GameOutput::emit(std::string text) const {
  // An event joins many lines, so its text can exceed the limit that each of them kept.
  text.resize(first_bytes(text, max_line_bytes).size());
  on_line_(std::move(text));
}

}  // namespace velmor
