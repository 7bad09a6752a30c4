/*
 * Takes a message from the page to its one reply. dispatch reads the request, checks the window's
 * permission and finds the command, then runs the call in place or on the worker pool. There
 * answer_message has the handler read the arguments, and run_blocking does the work under its
 * activity.
 */
#include "commands/frame.h"

#include <stdexcept>

#include "base/workers.h"
#include "shell/permissions.h"

namespace velmor {

Result<> Call::read_argument(std::string_view key, bool optional,
                             const std::function<void(json::Reader&)>& read) const {
  const auto read_value = [&]() -> Result<> {
    const auto& args = request_.args;
    // A fault in the arguments as a whole surfaces at the first key read, so a command without
    // keys still runs.
    if (args.fault) return fail(*args.fault);
    const auto value = args.values.find(key);
    if (value == args.values.end()) {
      // An optional key that is absent leaves the value untouched, which for the frame's fresh
      // values is an empty optional.
      return optional ? Result<>() : fail("command {} missing required key {}", request_.command, key);
    }
    json::Reader in(value->second.text, json::Origin::argument);
    read(in);
    return in.finish();
  };
  return read_value().context("invalid args `{}` for command `{}`", key, request_.command);
}

void Commands::add_handler(Command command, Handler handler) {
  // The map keeps the name as a view, so its text must outlive the table, as a string literal
  // does.
  if (!entries_.try_emplace(command.name, command, std::move(handler)).second) {
    throw std::logic_error(fmt::format("the command {} is declared twice", command.name));
  }
}

void Commands::dispatch(App& app, host::Message message) const {
  // Kept outside the request, so that even a message that cannot be read is answered under an id.
  json::Raw id;
  auto request = host::read_request(message.text, id);
  if (!request) return message.reply(host::failure_message(id, request.error()));
  // Comes before the lookup, so a window without permission gets the same kind of refusal whether
  // or not the command exists.
  if (const auto allowed = check_window_permission(message.window, request->command); !allowed) {
    return message.reply(host::failure_message(request->id, allowed.error()));
  }
  const auto found = entries_.find(request->command);
  if (found == entries_.end()) {
    return message.reply(host::failure_message(request->id, fail("Command {} not found", request->command).error()));
  }

  const auto& entry = found->second;
  // The closure owns the call, because the bound work refers to it and may run on a worker after
  // dispatch has returned. The entry is only borrowed from the table.
  auto serve = [&entry, call = Call(app, std::move(*request), std::move(message))]() mutable {
    call.message_.reply(answer_message(entry, call));
  };
  entry.command.on_main_thread ? serve() : app.pool.run(std::move(serve));
}

std::string Commands::answer_message(const Entry& entry, Call& call) {
  const auto& id = call.request_.id;
  const auto work = entry.handler(call);
  if (!work) return host::failure_message(id, work.error());

  const auto& command = entry.command;
  const auto answer = run_blocking(command, call.app, *work);
  if (!answer) {
    return command.describe_failure ? host::failure_message(id, command.describe_failure(answer.error()))
                                    : host::failure_message(id, answer.error());
  }
  if (command.nudges_cleanup) call.app.nudge_cleanup();
  return host::success_message(id, *answer);
}

Result<std::string> Commands::run_blocking(const Command& command, App& app, const BoundWork& work) {
  // Starts empty and lives until the function returns, so the activity covers the work and has
  // ended before the reply is sent. A refusal returns before the work starts.
  ActivityGuard activity;
  if (!command.activity.empty()) activity = TRY(app.activities.begin_activity(command.activity));

  std::string answer;
  TRY(contain_panic([&]() -> Result<> {
    answer = TRY(work());
    return {};
  }));
  return answer;
}

}  // namespace velmor
