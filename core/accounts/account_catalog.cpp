/*
 * Reads and writes the account list as JSON and refuses a list that later code could not work
 * with. Loading goes from the schema number to the full shape and then to the entries, and it
 * writes nothing, so a refused file stays as it was. Saving does not repeat the checks on entries.
 */
#include "accounts/account_catalog.h"

#include "files/json_file.h"

namespace velmor {

// The quoted names are the keys in accounts.json, so renaming one changes the file format.
template <>
inline constexpr auto json::fields<CatalogEntry> =
    json::record("CatalogEntry",  //
                 json::field<&CatalogEntry::key>("key"), json::field<&CatalogEntry::profile>("profile"),
                 json::field<&CatalogEntry::recent_skins>("recent_skins").defaulted(),
                 json::field<&CatalogEntry::remembered>("remembered").defaulted());

template <>
inline constexpr auto json::fields<AccountCatalog> = json::record("AccountCatalog",  //
                                                                  json::field<&AccountCatalog::schema>("schema"),
                                                                  json::field<&AccountCatalog::active>("active"),
                                                                  json::field<&AccountCatalog::accounts>("accounts"));

namespace {

Path catalog_path(const Path& data_directory) { return data_directory / "accounts.json"; }

/// The sign-ins themselves are in the credential store: a player who moves the file away signs in again.
std::string invalid_catalog(const Path& data_directory) {
  return fmt::format(
      "Invalid saved account catalog {}. Restore it from a backup, or move it away and sign in again. The original "
      "file has been preserved",
      catalog_path(data_directory));
}

}  // namespace

Result<AccountCatalog> load_account_catalog(const Path& data_directory) {
  const auto text = TRY(read_managed_file(catalog_path(data_directory)));
  if (!text) return AccountCatalog{};
  // The schema is compared before the full shape is read, since another schema may not fit it:
  // {"schema":2,"accounts":"of another shape"} is reported as unsupported, not as invalid. Text
  // without a readable header falls through to the full read.
  if (const auto header = json::read<SchemaHeader>(*text); header && header->schema != AccountCatalog::current_schema) {
    return fail("Unsupported account catalog. Update the launcher to use these accounts.");
  }
  auto catalog = TRY(json::read<AccountCatalog>(*text).context("{}", invalid_catalog(data_directory)));

  std::set<Uuid> keys;
  for (const auto& entry : catalog.accounts) {
    // Keys name the secrets in the credential store, so two entries with one key would share a
    // sign-in.
    if (!keys.insert(entry.key).second) {
      return fail(CoreError("Duplicate account key").wrapped_in(invalid_catalog(data_directory)));
    }
    // Account::player() turns an unreadable id into an empty Uuid, so such an id is refused here.
    TRY(Uuid::parse(entry.profile.uuid).context("{}", invalid_catalog(data_directory)));
  }
  // A selection that matches no entry is cleared instead of refused, which keeps the accounts
  // usable.
  if (catalog.active && !keys.contains(*catalog.active)) catalog.active.reset();
  return catalog;
}

Result<> save_account_catalog(const Path& data_directory, const AccountCatalog& catalog) {
  return write_json_file(catalog_path(data_directory), catalog);
}

}  // namespace velmor
