/*
 * Runs one sign-in from the page address to the stored account. The calling thread notes the
 * attempt, asks the account store for a page address, has the main thread open a window on it, and
 * waits in a shared slot for how that window ends. A redirect address is then handed back to the
 * store. Cancelling stops the attempt's token and raises the attempt number, so that work still
 * under way can be told from a later attempt.
 */
#include "shell/sign_in.h"

#include "accounts/account_store.h"
#include "accounts/sign_in/failures.h"
#include "launcher/launcher.h"

namespace velmor {
namespace {

constexpr auto sign_in_timeout = 600s;

struct Attempt {
  std::uint64_t number;
  std::stop_token cancelled;
};

/// The redirect address that the window ended at; none when it was closed.
using Ending = Result<std::optional<std::string>>;

/// Hands the window's first ending from the main thread, which never waits, to the call that does.
class EndingSlot {
 public:
  // Later endings are dropped. After a redirect the window is destroyed, which offers "closed" as
  // well, and that must not replace the address.
  void offer(Ending ending) {
    if (const auto first = first_.lock(); !*first) first->emplace(std::move(ending));
    arrived_.wake();
  }

  // Waking without an ending gives the timeout error, also after a cancel. The caller therefore
  // has to look at the token before it looks at this result.
  Ending wait(std::stop_token cancelled) {
    arrived_.wait_for(sign_in_timeout, std::move(cancelled));
    return first_.copy().value_or(fail("Microsoft sign-in timed out; try again"));
  }

 private:
  Guarded<std::optional<Ending>> first_;
  WakeSignal arrived_;
};

// Both values are read under the lock that a cancel holds while it changes them, so the number and
// the token belong to the same attempt.
Attempt present_attempt(App& app) {
  const auto cancellation = app.sign_in_cancellation.lock();
  return {app.launcher->sign_in_attempts, cancellation->get_token()};
}

host::WindowOptions sign_in_window(std::string label, std::string page_url, std::shared_ptr<EndingSlot> ending) {
  const auto allow_navigation = [ending](std::string_view address) {
    // The redirect address is taken from the navigation and never loaded; other pages must use
    // https.
    if (!is_desktop_redirect(address)) return address.starts_with("https://");
    ending->offer(std::string(address));
    return false;
  };
  return {
      .label = std::move(label),
      .title = "Sign in with Microsoft — Project Velmor",
      .content = host::WindowContent::foreign,
      .address = std::move(page_url),
      .size = {1000, 700},
      .minimum_size = {500, 500},
      .centred = true,
      .allow_navigation = allow_navigation,
      .on_destroyed = [ending] { ending->offer(std::nullopt); },
  };
}

Ending show_sign_in_window(App& app, const Attempt& attempt, const std::string& page_url) {
  auto& host = app.host;
  const auto label = fmt::format("microsoft-sign-in-{}-{}", attempt.number, Uuid::random());
  // Shared, because the window's callbacks may still run on the main thread after this call has
  // returned.
  const auto ending = std::make_shared<EndingSlot>();

  host.post([&host, ending, window = sign_in_window(label, page_url, ending)] {
    if (!host.open_window(window)) ending->offer(fail("Could not open the Microsoft sign-in window; try again"));
  });
  // Set up after the opening was posted, so the closing is posted behind it, however the wait
  // ends.
  const Cleanup close_window([&host, label] {
    host.post([&host, label] {
      host.control_window(label, host::WindowAction::destroy);
      host.control_window("main", host::WindowAction::present);
    });
  });

  // Shutting down counts as closing the window. If the launcher is already closing, the callback
  // runs right here and the wait finds its ending.
  const std::stop_callback on_exit(app.launcher->closing.get_token(), [&] { ending->offer(std::nullopt); });
  return ending->wait(attempt.cancelled);
}

Result<std::string> start_step(App& app, const Attempt& attempt) {
  // Held for this step alone, and released before the window opens.
  const auto activity = TRY(app.activities.begin_activity(account_activity));
  return app.launcher->accounts->lock()->begin_account_sign_in(attempt.number);
}

Result<std::optional<AccountState>> finish_step(App& app, const Attempt& attempt, const std::string& redirect) {
  const auto activity = TRY(app.activities.begin_activity(account_activity));
  auto state = app.launcher->accounts->lock()->finish_account_sign_in(redirect, attempt.number);
  // Only the sentence is kept: the code is spent, so there is nothing that the page could retry.
  if (!state) return fail("{}", classify_sign_in_error(state.error()).message);
  app.backend_sync.wake();
  return std::move(*state);
}

}  // namespace

Result<std::optional<AccountState>> begin_sign_in(App& app) {
  const auto attempt = present_attempt(app);
  const auto page_url = TRY(start_step(app, attempt));
  // Runs on each way out from here on, so a closed window or a failure leaves no pending sign-in
  // behind.
  const Cleanup drop_pending([&] { app.launcher->accounts->lock()->cancel_pending_sign_in(attempt.number); });
  if (attempt.cancelled.stop_requested()) return std::nullopt;

  auto ending = show_sign_in_window(app, attempt, page_url);
  if (attempt.cancelled.stop_requested()) return std::nullopt;
  const auto redirect = TRY(std::move(ending));
  if (!redirect) return std::nullopt;

  auto state = finish_step(app, attempt, *redirect);
  // A cancel that arrives during the last step still answers none, whatever that step returned.
  if (attempt.cancelled.stop_requested()) return std::nullopt;
  return state;
}

void cancel_sign_in(App& app) {
  auto cancellation = app.sign_in_cancellation.lock();
  // A fresh source takes the old one's place, otherwise the next attempt would start out
  // cancelled.
  std::exchange(*cancellation, {}).request_stop();
  const auto attempt = app.launcher->sign_in_attempts++;
  // Released first, so that this lock and the accounts' lock are not held together. If the number
  // was 4, the pending sign-in of 4 is dropped and the next attempt is 5.
  cancellation.unlock();
  app.launcher->accounts->lock()->cancel_pending_sign_in(attempt);
}

}  // namespace velmor
