// Turns one of the game's output streams into readable lines. The game prints XML log events, with whatever the JVM
// and the mods print between them. No input makes it hold more than a bounded amount of text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmor {

class GameOutput {
 public:
  /// A log event with a stack trace is one text with line breaks in it.
  using OnLine = std::function<void(std::string text)>;

  /// What is longer is cut.
  static constexpr std::size_t max_line_bytes = 64 << 10;

  explicit GameOutput(OnLine on_line) : on_line_(std::move(on_line)) {}

  void add(std::string_view block);
  /// At the end of the stream: hands over what is unfinished.
  void finish();

 private:
  void take_line(std::string_view line);
  void give_up_event();
  void emit(std::string text) const;

  OnLine on_line_;
  std::string unfinished_line_;
  std::string unfinished_event_;
  bool follows_event_ = false;
};

}  // namespace velmor
