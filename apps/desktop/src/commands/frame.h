// The frame around every command: it reads the arguments by key, runs the work off the main thread under its activity
// label, and answers exactly once. A command is one declaration:
//
//   commands.add({.name = "unlink_modpack", .activity = "unlinking a modpack"}, keys("id"), unlink_modpack);
//
// The work is a function or a lambda. Its first parameter is `Launcher&`, `App&` or `Call&`; the others are read from
// the keys, in order, and a `std::optional` may be left out. It returns a value, nothing, or a Result of either.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "host/protocol.h"
#include "shell/app.h"

namespace velmor {

/// One call while it runs.
class Call {
 public:
  Call(App& app, host::Request request, host::Message message)
      : app(app), request_(std::move(request)), message_(std::move(message)) {}

  App& app;
  /// Runs from the moment the call arrived.
  Stopwatch age;

  /// The label of the calling window.
  const std::string& window() const { return message_.window; }

  /// Streams a record to the page. The channel is a text that the page passed as an argument. From any thread.
  template <class Record>
  void send(std::string_view channel, const Record& record) const {
    if (const auto text = json::write(record)) message_.reply(host::channel_message(channel, *text));
  }

  template <class T>
  Result<> read_argument(std::string_view key, T& value) const {
    return read_argument(key, json::is_optional<T>, [&](json::Reader& in) { json::read(in, value); });
  }

  operator App&() const { return app; }
  operator Launcher&() const { return *app.launcher; }

 private:
  friend class Commands;

  Result<> read_argument(std::string_view key, bool optional, const std::function<void(json::Reader&)>& read) const;

  host::Request request_;
  host::Message message_;
};

struct Command {
  std::string_view name;
  /// Of a command that changes state: it holds an update restart back, and is refused during one.
  std::string_view activity;
  /// Its success may leave shared files unused.
  bool nudges_cleanup = false;
  /// Only for work that never blocks.
  bool on_main_thread = false;
  /// Makes the failure a JSON value other than its text. Not used for unreadable arguments.
  json::Raw (*describe_failure)(const CoreError&) = nullptr;
};

constexpr auto keys(auto... names) { return std::array<std::string_view, sizeof...(names)>{names...}; }

class Commands {
 public:
  template <std::size_t count, class Work>
  void add(Command command, std::array<std::string_view, count> keys, Work work) {
    add_handler(command, bind(keys, work, static_cast<decltype(std::function(work))*>(nullptr)));
  }

  template <class Work>
  void add(Command command, Work work) {
    add(command, keys(), std::move(work));
  }

  /// Takes a call on the main thread and starts its command. The table must outlive the calls.
  void dispatch(App& app, host::Message message) const;

 private:
  /// Gives the answer as JSON text.
  using BoundWork = std::function<Result<std::string>()>;
  /// Reads the arguments.
  using Handler = std::function<Result<BoundWork>(Call&)>;

  template <class Value>
  static Result<std::string> answer(const Value& value) {
    // What JSON cannot hold is told in the player's terms, as a path whose name is not text.
    return json::write(value);
  }

  template <class Value>
  static Result<std::string> answer(const Result<Value>& outcome) {
    if (!outcome) return fail(outcome.error());
    if constexpr (std::is_void_v<Value>) {
      return answer(nullptr);
    } else {
      return answer(*outcome);
    }
  }

  template <std::size_t count, class Work, class Outcome, class Context, class... Parameters>
  static Handler bind(std::array<std::string_view, count> keys, Work work,
                      std::function<Outcome(Context, Parameters...)>* /*signature*/) {
    static_assert(count == sizeof...(Parameters), "each parameter after the first needs its key");
    return [keys, work](Call& call) -> Result<BoundWork> {
      std::tuple<std::decay_t<Parameters>...> values;
      Result<> read;
      [[maybe_unused]] auto key = keys.begin();
      std::apply([&](auto&... value) { (void)(... && (read = call.read_argument(*key++, value))); }, values);
      TRY(std::move(read));

      return BoundWork([&call, work, values = std::move(values)]() mutable {
        const auto run = [&](auto&... value) { return work(static_cast<Context>(call), std::move(value)...); };
        if constexpr (std::is_void_v<Outcome>) {
          std::apply(run, values);
          return answer(nullptr);
        } else {
          return answer(std::apply(run, values));
        }
      });
    };
  }

  struct Entry {
    Command command;
    Handler handler;
  };

  void add_handler(Command command, Handler handler);
  static std::string answer_message(const Entry& entry, Call& call);
  static Result<std::string> run_blocking(const Command& command, App& app, const BoundWork& work);

  std::map<std::string_view, Entry> entries_;
};

}  // namespace velmor
