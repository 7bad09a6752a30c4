/*
 * Keeps the list of accounts, the selected one and a sign-in under way, and carries out what the
 * player asks of them. Signing in takes two calls with the same attempt number, begin and then
 * finish; an attempt is cancelled once the number behind attempts_ differs from it. The operations
 * that need a session go through restore, and changes to the list are written back to the catalog.
 * Many operations answer with a freshly built AccountState.
 */
#include "accounts/account_store.h"

#include <algorithm>

#include "base/build_settings.h"

namespace velmor {
namespace {

Failure account_is_gone() { return fail("Account is no longer available; add it again"); }
Failure sign_in_cancelled() { return fail("Sign-in was cancelled"); }

Uuid key_of(const Account& account) { return account.entry().key; }
std::string_view profile_id_of(const Account& account) { return account.entry().profile.uuid; }

/// Null when no account's `property` is `wanted`.
auto* find_by(auto& accounts, auto property, const auto& wanted) {
  // std::invoke lets `property` be a free function such as key_of or a member function such as
  // &Account::player. An empty active_key_ equals no key, so without a selection the result is
  // null.
  const auto found =
      std::ranges::find_if(accounts, [&](const Account& each) { return std::invoke(property, each) == wanted; });
  return found != accounts.end() ? &*found : nullptr;
}

}  // namespace

// The address of `attempts` is kept, so that object must outlive the store.
AccountStore::AccountStore(Path data_directory, const HttpClient& http, const SignInAttempts& attempts,
                           const std::stop_token& stop)
    : data_directory_(std::move(data_directory)),
      http_(http),
      client_(http, stop),
      credentials_(product_identifier, stop),
      attempts_(&attempts) {}

// This brings back the entries and the selection alone; a session is first got when something
// calls restore.
Result<AccountStore> AccountStore::load(const Path& data_directory, const HttpClient& http,
                                        const SignInAttempts& attempts, const std::stop_token& stop) {
  auto catalog = TRY(load_account_catalog(data_directory));
  AccountStore store(data_directory, http, attempts, stop);
  store.active_key_ = catalog.active;
  for (auto& entry : catalog.accounts) store.accounts_.emplace_back(std::move(entry));
  return store;
}

AccountState AccountStore::build_account_state() const {
  AccountState state{.notice = notice_};
  for (const auto& account : accounts_) state.accounts.push_back(account.summary());

  if (const auto* active = find_by(accounts_, key_of, active_key_)) {
    state.recent_skins = active->entry().recent_skins;
    state.profile = active->entry().profile;
    // `profile` is set for any selected account, `account` only once it has a session, so the page
    // can show a player who is not signed in yet.
    if (active->has_session()) state.account = state.profile;
    state.remembered = active->entry().remembered;
    // A notice of the store's own goes before the account's message.
    if (!state.notice) state.notice = active->message();
  }
  return state;
}

std::optional<Uuid> AccountStore::active_player() const {
  const auto* active = find_by(accounts_, key_of, active_key_);
  return active ? std::optional(active->player()) : std::nullopt;
}

// After a failed restore this stays false until a restore or a new sign-in succeeds, so unasked
// tries do not repeat a failure.
bool AccountStore::can_restore_unasked(Uuid player) const {
  const auto* account = find_by(accounts_, &Account::player, player);
  return account && !account->summary().needs_sign_in && !account->last_restore_failed();
}

Result<std::string> AccountStore::begin_account_sign_in(std::uint64_t attempt) {
  // A cancelled attempt may not have come round to dropping its sign-in yet.
  if (pending_ && check_attempt(pending_->attempt)) return fail("A sign-in is already in progress");
  TRY(check_attempt(attempt));
  auto authorization = TRY(client_.begin());
  // The attempt may have been cancelled while begin ran. Without this second check its leftover
  // would become pending_, and account_to_manage refuses to work while that is set.
  TRY(check_attempt(attempt));
  pending_ = PendingSignIn{attempt, std::move(authorization)};
  return pending_->authorization.page_url;
}

Result<AccountState> AccountStore::finish_account_sign_in(std::string_view redirect, std::uint64_t attempt) {
  TRY(check_attempt(attempt));
  if (!pending_) return fail("Start sign-in first");
  if (pending_->attempt != attempt) return sign_in_cancelled();

  // The pending sign-in is used up before the exchange, so after a failure the player has to begin
  // again.
  const auto pending = std::exchange(pending_, std::nullopt);
  auto sign_in = TRY(client_.finish(pending->authorization, redirect));
  // This is checked before any account is touched, so a sign-in cancelled during the exchange
  // changes nothing.
  TRY(check_attempt(attempt));

  auto* account = find_account(sign_in.session.player);
  // A player already in the list keeps the entry and its key. A new one gets a random key and an
  // empty profile, which adopt fills in.
  if (!account) account = &accounts_.emplace_back(CatalogEntry{.key = Uuid::random()});
  account->adopt(std::move(sign_in), credentials_);
  active_key_ = key_of(*account);
  save_catalog_or_warn();
  return build_account_state();
}

void AccountStore::cancel_pending_sign_in(std::uint64_t attempt) {
  // A late cancel of attempt 3 must not drop a pending attempt 4.
  if (pending_ && pending_->attempt == attempt) pending_.reset();
}

Result<AccountState> AccountStore::refresh_active_account() {
  if (auto* account = active_account()) {
    TRY(restore(*account));
    save_catalog_or_warn();
  }
  return build_account_state();
}

Result<AccountState> AccountStore::remember_active_account() {
  auto* account = active_account();
  if (!account) return fail("Select an account first");
  TRY(account->remember(credentials_));
  save_catalog_or_warn();
  return build_account_state();
}

Result<AccountState> AccountStore::switch_active_account(std::string_view profile_id) {
  auto* account = TRY(account_to_manage(profile_id));
  // The session comes first, so a failed restore leaves the selection as it was.
  TRY(restore(*account));

  const auto previous = std::exchange(active_key_, key_of(*account));
  if (const auto saved = save_catalog(); !saved) {
    // The old selection is put back, so that memory and the file agree on who is selected.
    active_key_ = previous;
    return fail(saved.error().wrapped_in("Could not save the selected account"));
  }
  notice_.reset();
  return build_account_state();
}

Result<AccountState> AccountStore::remove_account_entry(std::string_view profile_id) {
  auto* account = TRY(account_to_manage(profile_id));
  // If a remembered secret cannot be removed, this returns early and the account stays listed, so
  // that removal can be tried again.
  TRY(account->forget(credentials_));

  // The key is copied because `account` points into the list that is about to be erased from.
  const auto key = key_of(*account);
  if (active_key_ == key) active_key_.reset();
  std::erase_if(accounts_, [&](const Account& each) { return key_of(each) == key; });
  TRY(save_catalog());
  return build_account_state();
}

Result<> AccountStore::sign_out_active_account() {
  // This has to come first, since account_to_manage refuses any removal while a sign-in is
  // pending.
  pending_.reset();
  if (const auto profile = build_account_state().profile) TRY(remove_account_entry(profile->uuid));
  return {};
}

Result<AccountState> AccountStore::apply_wardrobe_change(std::string_view profile_id, const WardrobeChange& change) {
  auto* account = active_account();
  if (!account) return fail("Sign in to edit your appearance");
  const auto session = TRY(restore(*account));
  // The page names the profile that it was editing. If another account has been selected since,
  // the change must not reach that one.
  if (session.profile.uuid != profile_id) return fail("Your selected account changed; try again");

  auto profile = TRY(change_appearance(http_, session, change));
  account->take_profile(std::move(profile));
  save_catalog_or_warn();
  return build_account_state();
}

Result<AccountSession> AccountStore::restore_active_session() {
  auto* account = active_account();
  if (!account) return fail("Sign in before launching Minecraft");
  return restore(*account);
}

Result<AccountSession> AccountStore::restore_session_for_account(Uuid player) {
  auto* account = find_account(player);
  if (!account) return account_is_gone();
  return restore(*account);
}

Account* AccountStore::active_account() { return find_by(accounts_, key_of, active_key_); }

Account* AccountStore::find_account(Uuid player) { return find_by(accounts_, &Account::player, player); }

Result<Account*> AccountStore::account_to_manage(std::string_view profile_id) {
  if (pending_) return fail("Finish or cancel adding an account first");
  auto* account = find_by(accounts_, profile_id_of, profile_id);
  if (!account) return account_is_gone();
  return account;
}

Result<AccountSession> AccountStore::restore(Account& account) {
  const bool was_remembered = account.entry().remembered;
  auto session = account.restore_saved_sign_in(client_, credentials_);
  // A restore may drop a dead sign-in and turn `remembered` from true to false. The file should
  // then say so too, but a failed save does not hide the outcome of the restore.
  if (account.entry().remembered != was_remembered) save_catalog().ignore();
  return session;
}

Result<> AccountStore::check_attempt(std::uint64_t attempt) const {
  return attempt == *attempts_ ? Result<>() : sign_in_cancelled();
}

Result<> AccountStore::save_catalog() const {
  AccountCatalog catalog{.active = active_key_};
  for (const auto& account : accounts_) catalog.accounts.push_back(account.entry());
  return save_account_catalog(data_directory_, catalog);
}

void AccountStore::save_catalog_or_warn() {
  // An earlier warning is cleared first, so a save that works also takes it off the page. A failed
  // save keeps the change in memory, unlike in switch_active_account.
  notice_.reset();
  if (!save_catalog()) {
    notice_ = "Signed in, but the account list could not be saved. Check that the launcher data folder is writable.";
  }
}

}  // namespace velmor
