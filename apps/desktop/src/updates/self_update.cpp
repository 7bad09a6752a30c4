/*
 * Drives self-update from the check, through the download, to the saved copy that a start-up
 * installs. A check reads the channel's manifest, compares versions, and then reuses a saved
 * package, downloads the new one or just offers it; an offered release is downloaded on a later
 * call. These steps share the Updates object, whose lock guards the status, the found release and
 * the account that a development release was found for. Requests run outside that lock, so the
 * selected account may change meanwhile, and development updates are validated again before their
 * results are used.
 */
#include "updates/self_update.h"

#include <future>

#include "accounts/account_store.h"
#include "base/build_settings.h"
#include "base/text.h"
#include "base/workers.h"
#include "launcher/launcher.h"
#include "launcher/social.h"
#include "os/own_process.h"
#include "shell/cache_cleanup.h"
#include "updates/releases.h"
#include "updates/saved_update.h"
#include "updates/signature.h"

namespace velmor::updates {
namespace {

constexpr std::string_view no_development_access =
    "Development access is not available for the selected Minecraft account.";
constexpr auto check_timeout = 20s;
// Shorter than the 20 seconds the manifest request may take, so a start-up can give up while that
// request is still running.
constexpr auto startup_deadline = 10s;
constexpr auto progress_interval = 250ms;
/// Whether a signature must name its version. Releases made by our signing script always do.
constexpr bool require_signed_version = false;

// An empty `found` means that nothing newer is offered. The download preference comes from the
// settings that the check itself read, so the caller does not load them again.
struct CheckOutcome {
  std::optional<FoundUpdate> found;
  bool automatic_downloads = true;
};

Updates& updates_of(App& app) { return *app.updates; }

/// The requests of self-update, under their own agent. Like every client, it goes to https addresses alone, redirects
/// included.
const HttpClient& updater_http() {
  static const HttpClient client({.user_agent = fmt::format("ZaviruvEzodov-Updater/{}", build_settings.version)});
  return client;
}

// Checks the finished value before it enters a request. The failure does not quote the token.
Result<std::string> bearer_header(std::string_view token) {
  auto value = fmt::format("Bearer {}", token);
  if (!is_valid_header_value(value)) return fail("Invalid development credential");
  return value;
}

// Removes each header of that name, whatever its case, before adding the new one. So
// "authorization" replaces the "Authorization" of the check, and the request does not carry two.
void set_header(Headers& headers, std::string_view name, std::string value) {
  std::erase_if(headers, [&](const auto& header) { return equals_ignoring_ascii_case(header.first, name); });
  headers.emplace_back(name, std::move(value));
}

// Empty for a status that is not listed. fetch_package then leaves out the space as well: 404
// reads "404 Not Found", while 418 reads just "418".
std::string_view reason_phrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

Result<std::optional<DevelopmentGrant>> fetch_development_credential(Launcher& launcher, bool refresh_account) {
  // Only the start-up check asks for this. A failed refresh ends the check before access is asked
  // for, and the account store stays locked just for this statement.
  if (refresh_account) TRY(launcher.accounts->lock()->refresh_active_account());
  return check_development_access(launcher);
}

Result<CheckOutcome> update_check_task(App& app, bool refresh_account, std::stop_token stop) {
  const auto settings = load_launcher_settings(app.launcher->data_directory);
  if (!settings) return fail("{}", settings.error().message());
  const auto channel = settings->update_channel;

  std::optional<DevelopmentGrant> grant;
  // Other channels leave the grant empty, and with it the account in the state, which makes
  // revalidate_development_update pass at once for them.
  if (channel == Channel::development) {
    const auto fetched = fetch_development_credential(*app.launcher, refresh_account);
    if (!fetched) return fail("{}", fetched.error().text());
    if (!*fetched) return fail("{}", no_development_access);
    grant = **fetched;
  }
  {
    const auto state = updates_of(app).lock();
    // A start-up check given up at its deadline leaves the state to the run that gave up on it.
    if (stop.stop_requested()) return fail("The startup update check timed out");
    // Written for other channels too, so that the account of an earlier development check does not
    // stay behind.
    state->found_account = grant ? std::optional(grant->uuid) : std::nullopt;
  }

  HttpRequest request{.url = manifest_url(build_settings.update_host, json::word_of(channel)),
                      .headers = {{"Accept", "application/json"}},
                      .timeout = check_timeout,
                      .stop = std::move(stop)};
  if (grant) {
    auto credential = TRY(bearer_header(grant->token));
    request.headers.emplace_back("Authorization", std::move(credential));
  }
  const auto response = TRY(updater_http().send(request));

  std::optional<OfferedRelease> offered;
  // A 204 says that there is no release and has no manifest to read. Any other success must bring
  // one.
  if (response.status != 204) {
    if (!response.is_success()) return fail("Could not fetch a valid release JSON from the remote");
    auto release = TRY(read_release_manifest(response.body));
    // A version that cannot be compared fails the check; it does not count as up to date.
    const bool is_newer = TRY(is_newer_version(release.version, build_settings.version));
    if (is_newer) offered = std::move(release);
  }
  // The account may have changed during the request. This comes before the empty answer too, so a
  // changed account gets an error and not "nothing newer".
  TRY(revalidate_development_update(app, false));
  if (!offered) return CheckOutcome{.found = std::nullopt, .automatic_downloads = settings->automatic_update_downloads};

  if (grant) {
    // The package request reuses the headers of this one, bearer token included. An address
    // outside the update host would hand the token to another server, so it fails the check.
    const auto url = Url::parse(offered->url);
    if (!url || !is_private_update_url(*url, build_settings.update_host)) return fail("Invalid private update URL");
  }
  FoundUpdate found{.version = std::move(offered->version),
                    .notes = std::move(offered->notes),
                    .url = std::move(offered->url),
                    .signature = std::move(offered->signature),
                    .headers = request.headers,
                    .timeout = 600s};
  // Accept asked for JSON and does not fit a package. For a development release the Authorization
  // header stays, and fetch_package adds its own Accept.
  std::erase_if(found.headers, [](const auto& header) { return equals_ignoring_ascii_case(header.first, "accept"); });
  return CheckOutcome{.found = std::move(found), .automatic_downloads = settings->automatic_update_downloads};
}

/// The start-up check, abandoned at its deadline: whatever it finds later is dropped.
Result<CheckOutcome> update_check_before_deadline(App& app) {
  // Shared with the worker, because after a timeout the worker outlives this call and still needs
  // a promise to fulfil.
  auto outcome = std::make_shared<std::promise<Result<CheckOutcome>>>();
  auto answer = outcome->get_future();
  // Its token goes to the manifest request and to the test in update_check_task, so one stop
  // reaches both.
  std::stop_source stop;
  app.pool.run([&app, outcome, stop = stop.get_token()] {
    Result<CheckOutcome> checked = fail("The startup update check ended without an answer");
    // A panic becomes a failed answer, so the promise is fulfilled either way and the waiting
    // thread gets the reason.
    const auto contained = contain_panic([&] {
      checked = update_check_task(app, true, stop);
      return Result<>();
    });
    outcome->set_value(contained ? std::move(checked) : fail(contained.error()));
  });
  if (answer.wait_for(startup_deadline) == std::future_status::timeout) {
    // Under the lock, so that the abandoned check either has already written or never will.
    const auto state = updates_of(app).lock();
    stop.request_stop();
    return fail("The startup update check timed out");
  }
  return answer.get();
}

// Joins the found release with the running program's path and with the channel and account, which
// are read under one lock. The result serves both to look up a saved copy and to write a new
// receipt, so receipt_matches compares values built the same way.
Result<Release> build_pending_release(App& app, const FoundUpdate& found) {
  const auto& program = os::running_program();
  if (!program) return fail(program.error());
  const auto state = updates_of(app).lock();
  return Release{.version = found.version,
                 .signature = found.signature,
                 .url = found.url,
                 .target = std::string(platform_target),
                 .channel = state->status.channel,
                 .account = state->found_account,
                 .executable = program->executable};
}

/// The whole body. The client fails a body shorter than the server announced.
Result<std::string> fetch_package(App& app, const FoundUpdate& found) {
  auto request = HttpRequest{.url = found.url,
                             .headers = found.headers,
                             .timeout = found.timeout,
                             .body_limit = std::numeric_limits<std::size_t>::max()};
  set_header(request.headers, "Accept", "application/octet-stream");
  std::string bytes;
  std::optional<std::uint64_t> total;
  auto last_report = std::chrono::steady_clock::now();
  const auto response = TRY(updater_http().stream(request, [&](const HttpResponse& head, std::string_view block) {
    // Stays empty when the server announces no length.
    total = head.content_length();
    bytes.append(block);
    // Limits the reports to one per 250 ms. With blocks at 100, 200 and 300 ms only the third is
    // reported, with the bytes of all three. The last blocks may go unreported.
    if (const auto now = std::chrono::steady_clock::now(); now - last_report >= progress_interval) {
      updates_of(app).report_download_progress(bytes.size(), total);
      last_report = now;
    }
    return Result<>();
  }));
  // The status is judged only after the stream has ended, so whatever was collected from an error
  // reply is dropped here.
  if (!response.is_success()) {
    const auto reason = reason_phrase(response.status);
    return fail("Download request failed with status: {}{}{}", response.status, reason.empty() ? "" : " ", reason);
  }
  return bytes;
}

Result<> download_update_package(App& app, FoundUpdate found) {
  // Set only for a development release. The offer may be old by now, so a new grant is fetched,
  // and it must belong to the same account; its token replaces the one from the check.
  if (const auto account = updates_of(app).lock()->found_account) {
    constexpr std::string_view gone = "Development access is no longer available for this account";
    const auto grant = check_development_access(*app.launcher);
    if (!grant) return fail("{}", grant.error().text());
    if (!*grant || (*grant)->uuid != *account) return fail("{}", gone);
    auto credential = TRY(bearer_header((*grant)->token));
    set_header(found.headers, "authorization", std::move(credential));
  }

  auto bytes = TRY(fetch_package(app, found));
  // A package that fails here returns before the save and before mark_update_ready, so unverified
  // bytes reach neither the disk nor the state.
  TRY(verify_update_package(bytes,
                            found.signature,
                            build_settings.update_public_key,
                            found.version,
                            require_signed_version,
                            "Downloaded update"));
  // The account may change during the download and again during the save, hence the same call on
  // both sides. A failure here leaves nothing saved; a failure after the save keeps the update
  // from being marked ready.
  TRY(revalidate_development_update(app, false));
  const auto release = TRY(build_pending_release(app, found));
  // A failed save does not end the download. Its sentence goes along to mark_update_ready,
  // together with the bytes in memory.
  auto save_failure = save_update_for_next_startup(app.launcher->data_directory, release, bytes);
  TRY(revalidate_development_update(app, false));
  updates_of(app).mark_update_ready({.update = std::move(found), .bytes = std::move(bytes)}, std::move(save_failure));
  return {};
}

}  // namespace

// Passes at once when no account is recorded, so callers need not ask which channel they are on.
// The selected account is compared first, which needs no request; `check_access` then also asks
// whether access is still granted. The two locks are taken one after the other, not nested.
Result<> revalidate_development_update(App& app, bool check_access) {
  const auto account = updates_of(app).lock()->found_account;
  if (!account) return {};
  const auto selected = app.launcher->accounts->lock()->build_account_state().account;
  if (!selected || selected->uuid != *account) {
    return fail("The selected Minecraft account changed. Check for updates again.");
  }
  if (!check_access) return {};
  const auto grant = check_development_access(*app.launcher);
  if (!grant) return fail("{}", grant.error().message());
  if (!*grant || (*grant)->uuid != *account) return fail("Development access is no longer available.");
  return {};
}

// Both are needed: the host to ask for a manifest, and the key to verify the package.
bool is_update_configured() { return !build_settings.update_host.empty() && !build_settings.update_public_key.empty(); }

// The callback keeps a reference to `app`, so `app` must outlive any status that is published.
std::shared_ptr<Updates> make_updates(App& app) {
  return std::make_shared<Updates>(std::string(build_settings.version),
                                   is_update_configured(),
                                   [&app](const UpdateStatus& status) { app.emit("launcher-update", status); });
}

void run_update_check(App& app, bool force, bool startup) {
  auto& updates = updates_of(app);
  // A refusal ends the call before anything is published.
  if (!updates.begin_update_check(force)) return;
  updates.publish_update_status();

  // Failures inside the lambda come together at fail_update_check below, so none of them ends the
  // check unrecorded.
  const auto settled = [&]() -> Result<> {
    // Only a start-up refreshes the account and works against the deadline. The empty stop token
    // of the other case never asks for a stop.
    const auto outcome = startup ? update_check_before_deadline(app) : update_check_task(app, false, {});
    if (!outcome) return fail("{}", outcome.error().text());
    if (!outcome->found) {
      // With nothing newer on offer, a saved package has no release left to match.
      discard_saved_update(app.launcher->data_directory);
      updates.mark_update_current();
      return {};
    }
    const auto& found = *outcome->found;
    if (!is_update_configured()) return fail("Updater is not configured");
    const auto release = TRY(build_pending_release(app, found));
    const SignatureCheck check{.public_key = build_settings.update_public_key,
                               .require_signed_version = require_signed_version};
    // Looked up before any download, since a verified copy of this same release spares the package
    // request. A copy of another release is removed on the way.
    if (auto saved = load_saved_update(app.launcher->data_directory, release, check)) {
      TRY(revalidate_development_update(app, false));
      updates.mark_saved_update_ready({.update = found, .bytes = std::move(saved->bytes)});
      // Installed without asking only during a start-up, and only if the receipt is not marked as
      // attempted. Otherwise an install that did not work would be tried again at every start; the
      // update then just stays ready.
      if (startup && saved->not_yet_attempted) install_update(app).ignore();
      return {};
    }
    // The windows wait for a start-up check, so it does not download. The state is reset and the
    // release is left to a later check.
    if (startup) {
      updates.reset_update_state();
    } else if (outcome->automatic_downloads) {
      updates.set_update_release_info(found.notes, found.version);
      TRY(download_update_package(app, found));
    } else {
      updates.mark_update_available(found);
    }
    return {};
  }();
  if (!settled) updates.fail_update_check(settled.error().text());
}

Result<> download_launcher_update(App& app) {
  // Asks for access again because time may have passed since the offer. It runs before the state
  // changes, so a refusal leaves the offer in place.
  if (const auto valid = revalidate_development_update(app, true); !valid) return fail("{}", valid.error().text());
  std::optional<FoundUpdate> found;
  {
    // The test of the phase, the taking of the release and the change to downloading share one
    // lock. Of two calls at once, the second finds the phase changed and is refused.
    const auto state = updates_of(app).lock();
    if (state->status.phase != UpdatePhase::available) return fail("No update is available to download");
    if (!state->found) return fail("Check for updates again");
    // A plain move would leave the optional set, holding an emptied release; the exchange leaves
    // it empty.
    found = std::exchange(state->found, std::nullopt);
    state->status.phase = UpdatePhase::downloading;
  }
  updates_of(app).publish_update_status();
  if (const auto downloaded = download_update_package(app, std::move(*found)); !downloaded) {
    const auto text = downloaded.error().text();
    updates_of(app).fail_update_download(text);
    return fail("{}", text);
  }
  return {};
}

Result<bool> development_access(App& app) {
  const auto grant = check_development_access(*app.launcher);
  if (!grant) return fail("{}", grant.error().text());
  // Only a definite "no" revokes the update. When the question itself fails, the error is returned
  // and the state stays.
  if (!*grant) {
    updates_of(app).revoke_development_update();
    return false;
  }
  return true;
}

Result<Settings> update_launcher_settings(App& app, const Settings& settings) {
  const auto data_directory = app.launcher->data_directory;
  // A file that cannot be read is never overwritten.
  const auto stored = load_launcher_settings(data_directory);
  if (!stored) return fail("{}", stored.error().message());
  // Access is asked for only on entering the development channel. Whoever is already on it can
  // save other settings without a request.
  if (settings.update_channel == Channel::development && stored->update_channel != Channel::development) {
    const auto grant = check_development_access(*app.launcher);
    if (!grant) return fail("{}", grant.error().message());
    if (!*grant) return fail("{}", no_development_access);
  }

  // Only these two settings concern updates. The others can be saved even while an update
  // operation runs.
  const bool preferences_changed = settings.update_channel != stored->update_channel ||
                                   settings.automatic_update_downloads != stored->automatic_update_downloads;
  Result<> saved;
  // The file is written before the state is touched, so a failed write changes neither the channel
  // nor the found release. When the function returns false, `saved` holds the reason, which
  // becomes the answer below.
  const bool published = updates_of(app).change_if([&](UpdateState& state) {
    auto& status = state.status;
    const bool busy = status.phase == UpdatePhase::checking || status.phase == UpdatePhase::downloading ||
                      status.phase == UpdatePhase::installing;
    if (preferences_changed && busy) {
      saved = fail("Wait for the update operation to finish before changing its preferences");
      return false;
    }
    if (const auto written = write_launcher_settings(data_directory, settings); !written) {
      saved = fail("{}", written.error().message());
      return false;
    }
    // What was found, saved or downloaded belongs to the old preferences, so all of it is dropped.
    if (preferences_changed) {
      discard_saved_update(data_directory);
      state.package.reset();
      state.found.reset();
      state.found_account.reset();
      state.last_check.reset();
      // A disabled updater stays disabled whatever the settings say.
      if (status.phase != UpdatePhase::disabled) status.phase = UpdatePhase::current;
      status.version = status.notes = status.error = std::nullopt;
    }
    status.channel = settings.update_channel;
    return true;
  });
  if (!published) return fail(saved.error());
  // Reached only once the settings are written, so the cleanup does not follow a value that was
  // refused.
  if (app.cache_cleanup) app.cache_cleanup->set_retention(settings.cache_retention_days);
  return settings;
}

// Needs no request: the build settings, the running program's path and the files on disk decide.
bool is_startup_update_due(App& app, Channel channel) {
  const auto& program = os::running_program();
  return is_update_configured() && program &&
         is_saved_update_waiting(app.launcher->data_directory, channel, program->executable, build_settings.version);
}

void start_startup_update(App& app, std::function<void()> open_windows) {
  app.pool.run([&app, open_windows = std::move(open_windows)] {
    // A panic in the check must not keep the windows from opening, so it is contained and its
    // error dropped.
    contain_panic([&] {
      run_update_check(app, false, true);
      return Result<>();
    }).ignore();
    // Posted to the host instead of called on this worker. When a restart is already set, no
    // windows are opened.
    if (!app.restart_after_exit) app.host.post(open_windows);
  });
}

}  // namespace velmor::updates
