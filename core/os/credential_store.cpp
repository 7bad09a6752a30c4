/*
 * Reads, stores and deletes secrets in the user's keyring through libsecret. Each operation opens
 * its own connection, builds the attributes that identify the entry and runs a piece of work with
 * both. Reading and deleting also search for the item and unlock it first, while storing goes
 * straight to the service. A stop request cancels the library call in progress, which then comes
 * back as a failure.
 */
#include "os/credential_store.h"

#include <libsecret/secret.h>

#include <functional>

namespace velmor::os {
namespace {

// Entries are matched by the two attributes alone and not by the schema's name, so an item that
// another program stored with the same attributes is found as well.
const SecretSchema schema = {
    .name = "org.freedesktop.Secret.Generic",
    .flags = SECRET_SCHEMA_DONT_MATCH_NAME,
    .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"username", SECRET_SCHEMA_ATTRIBUTE_STRING}},
};

/// One piece of work on one entry.
struct Visit {
  SecretService* service;
  GHashTable* attributes;
  GCancellable* cancellable;
};

// A library call can fail without setting an error, hence the fallback sentence.
Failure failure_of(const GError* error) { return fail("{}", error ? error->message : "The keyring is locked"); }

/// Connects anew each time, so that a keyring that was started or restarted since is found.
Result<SecretService*> open_service(GCancellable* cancellable) {
  g_autoptr(GError) error = nullptr;
  auto* service =
      secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
  if (!service) return fail(failure_of(error).error().wrapped_in("No keyring is available"));
  return service;
}

Result<> visit_entry(const std::string& service_name, const std::string& key, const std::stop_token& stop,
                     const std::function<Result<>(const Visit&)>& work) {
  g_autoptr(GCancellable) cancellable = g_cancellable_new();
  // If a stop was requested already, this runs at once and the calls below start out cancelled. It
  // is declared after `cancellable` so that it is destroyed first and cannot touch a freed object.
  const std::stop_callback on_stop(stop, [&] { g_cancellable_cancel(cancellable); });
  g_autoptr(SecretService) service = TRY(open_service(cancellable));

  g_autoptr(GHashTable) attributes =
      secret_attributes_build(&schema, "service", service_name.c_str(), "username", key.c_str(), nullptr);
  return work({service, attributes, cancellable});
}

/// Runs `work` on the entry's item, unlocked, if there is one.
Result<> with_item(const Visit& visit, const std::function<Result<>(SecretItem*)>& work) {
  g_autoptr(GError) error = nullptr;
  // Without the flag that asks for all matches, the search gives one item at most. The list owns
  // it, so `work` must not keep the pointer.
  g_autolist(SecretItem) items = secret_service_search_sync(
      visit.service, &schema, visit.attributes, SECRET_SEARCH_UNLOCK, visit.cancellable, &error);
  if (error) return failure_of(error);
  // No match is a success and `work` does not run: `read` then returns an empty optional and
  // `remove` has nothing to do.
  return items ? work(static_cast<SecretItem*>(items->data)) : Result<>();
}

}  // namespace

Result<std::optional<std::string>> CredentialStore::read(const std::string& key) const {
  std::optional<std::string> secret;
  TRY(visit_entry(service_, key, stop_, [&](const Visit& visit) {
    return with_item(visit, [&](SecretItem* item) -> Result<> {
      g_autoptr(GError) error = nullptr;
      // The search did not ask for secrets to be loaded, so the value has to be fetched before it
      // can be taken from the item.
      if (!secret_item_load_secret_sync(item, visit.cancellable, &error)) return failure_of(error);
      g_autoptr(SecretValue) value = secret_item_get_secret(item);
      gsize size = 0;
      const char* bytes = secret_value_get(value, &size);
      secret.emplace(bytes, size);
      return {};
    });
  }));
  return secret;
}

Result<> CredentialStore::store(const std::string& key, const std::string& label, const std::string& secret) const {
  return visit_entry(service_, key, stop_, [&](const Visit& visit) -> Result<> {
    g_autoptr(SecretValue) value = secret_value_new(secret.c_str(), -1, "text/plain");
    g_autoptr(GError) error = nullptr;
    // The null collection stands for the default one. An item there with the same attributes is
    // updated, so storing a key twice leaves one entry.
    const bool stored = secret_service_store_sync(
        visit.service, &schema, visit.attributes, nullptr, label.c_str(), value, visit.cancellable, &error);
    return stored ? Result<>() : failure_of(error);
  });
}

Result<> CredentialStore::remove(const std::string& key) const {
  return visit_entry(service_, key, stop_, [](const Visit& visit) {
    return with_item(visit, [&](SecretItem* item) -> Result<> {
      g_autoptr(GError) error = nullptr;
      return secret_item_delete_sync(item, visit.cancellable, &error) ? Result<>() : failure_of(error);
    });
  });
}

Result<> CredentialStore::check_available() const {
  g_autoptr(GCancellable) cancellable = g_cancellable_new();
  const std::stop_callback on_stop(stop_, [&] { g_cancellable_cancel(cancellable); });
  // Opened only to see that the service answers; the reference is dropped at once.
  [[maybe_unused]] g_autoptr(SecretService) service = TRY(open_service(cancellable));
  return {};
}

}  // namespace velmor::os
