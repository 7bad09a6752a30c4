/*
 * Stores per-folder file lists and per-digest provider answers in SQLite, and works out from both
 * which instances hold a project. A scope row owns its file rows, while identities are keyed by
 * digest alone and so outlive any scope. Writers replace a scope as a whole inside a transaction,
 * and readers compare stamps to tell whether a scope is still current. All access goes through one
 * guarded connection, which is held for the full statement or transaction.
 */
#include "content/index/content_index.h"

#include <algorithm>

#include "files/managed_path.h"

namespace velmor {
namespace {

using sqlite::Connection;

constexpr Seconds known_identity_lifetime = std::chrono::days(30);
// A digest that got no project is due for another question after an hour, one with a project after
// 30 days. Both queries treat an expired row as if it weren't there.
constexpr Seconds unknown_identity_lifetime = 1h;

// Runs at every open, hence `IF NOT EXISTS`. In `identities`, a null project means that the
// provider was asked and knew none, which differs from having no row. `expires` is in Unix
// seconds.
constexpr auto schema = R"(
CREATE TABLE IF NOT EXISTS scopes (
 instance TEXT NOT NULL, kind TEXT NOT NULL, stamp TEXT NOT NULL, inventory TEXT NOT NULL,
 PRIMARY KEY(instance,kind)
);
CREATE TABLE IF NOT EXISTS files (
 instance TEXT NOT NULL, kind TEXT NOT NULL, filename TEXT NOT NULL, hash TEXT NOT NULL, project TEXT,
 PRIMARY KEY(instance,kind,filename),
 FOREIGN KEY(instance,kind) REFERENCES scopes ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS identities(hash TEXT PRIMARY KEY, project TEXT, expires INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS files_project ON files(project,hash);
CREATE INDEX IF NOT EXISTS identity_project ON identities(project);
CREATE INDEX IF NOT EXISTS files_hash ON files(hash);
)";

// Keeps the files for which the join finds no live identity. The expiry test belongs in the join
// condition: in the `WHERE` clause it would drop the very rows that are wanted. A file with a
// `cf:` project is still asked about, since that says nothing of its Modrinth project.
constexpr std::string_view unidentified_query = R"(
SELECT DISTINCT f.hash FROM files f LEFT JOIN identities a ON a.hash=f.hash AND a.expires>unixepoch()
WHERE f.instance=?1 AND f.kind=?2 AND (f.project IS NULL OR f.project LIKE 'cf:%') AND a.hash IS NULL
)";

// A file counts as a project's wherever it lies, once any instance or Modrinth has tied its digest to that project.
constexpr std::string_view membership_query = R"(
WITH wanted AS (SELECT value FROM json_each(?2)),
known_hashes AS (
 SELECT hash FROM files WHERE project IN wanted
 UNION SELECT hash FROM identities WHERE project IN wanted AND expires>unixepoch()
),
matched AS (SELECT DISTINCT instance FROM files WHERE kind=?1 AND hash IN known_hashes)
SELECT s.instance, s.stamp, CASE
 WHEN s.instance IN matched THEN 'held'
 WHEN ?3 AND EXISTS (
  SELECT 1 FROM files f LEFT JOIN identities a ON a.hash=f.hash AND a.expires>unixepoch()
  WHERE f.instance=s.instance AND f.kind=s.kind AND (f.project IS NULL OR f.project LIKE 'cf:%') AND a.hash IS NULL
 ) THEN 'open'
 ELSE 'absent' END
FROM scopes s WHERE s.kind=?1
)";

Result<Connection> open_with_schema(const std::string& name) {
  auto connection = TRY(Connection::open(name));
  // SQLite keeps this setting per connection and ignores the change inside a transaction, so it
  // comes first. Without it, deleting a scope would leave its files behind.
  TRY(connection.run_script("PRAGMA foreign_keys=ON;"));
  TRY(connection.check_for_damage());
  TRY(connection.transaction([&] { return connection.run_script(schema); }));
  return connection;
}

Result<Connection> open_file(const Path& data_directory) {
  const auto path = TRY(resolve_managed_path(data_directory, "cache/content-index-v1.sqlite"));
  TRY(os::create_directories(path.parent_path()));
  // SQLite puts its rollback journal next to the database under this name, so that path must not
  // be a link either.
  TRY(reject_symlinked_path(path.native() + "-journal"));
  auto connection = open_with_schema(path);
  // Only damage leads to deleting the file. Other errors go back to the caller with the file left
  // in place, and the second attempt below is the last.
  if (connection || !connection.error().cause<sqlite::Damaged>()) return connection;
  TRY(os::remove_file(path));
  return open_with_schema(path);
}

Result<std::optional<ScopeState>> read_scope(Connection& connection, Uuid id, ContentKind kind) {
  constexpr std::string_view sql = "SELECT stamp,inventory FROM scopes WHERE instance=?1 AND kind=?2";
  const auto rows = TRY(connection.query(sql, {id.text(), folder_name(kind)}));
  return rows.empty() ? std::nullopt : std::optional(ScopeState{rows[0][0], rows[0][1]});
}

// Must run inside a transaction or savepoint, because a failure halfway leaves the old rows
// deleted. A filename that occurs twice breaks the primary key and fails the call.
Result<> replace_scope(Connection& connection, const std::string& instance, const IndexedScope& scope) {
  const auto kind = folder_name(scope.kind);
  // The cascade removes the old file rows too. The new scope row has to precede its files, which
  // refer to it.
  TRY(connection.run("DELETE FROM scopes WHERE instance=?1 AND kind=?2", {instance, kind}));
  TRY(connection.run("INSERT INTO scopes VALUES(?1,?2,?3,?4)",
                     {instance, kind, scope.state.stamp, scope.state.inventory}));
  for (const auto& file : scope.files) {
    const auto project = file.project ? sqlite::Parameter(*file.project) : sqlite::Parameter();
    TRY(connection.run("INSERT INTO files VALUES(?1,?2,?3,?4,?5)",
                       {instance, kind, file.filename, file.sha512, project}));
  }
  return {};
}

}  // namespace

// Any failure with the file, not just damage, leads to the database in memory, whose contents end
// with the connection.
Result<std::unique_ptr<ContentIndex>> ContentIndex::open(const Path& data_directory) {
  if (auto file = open_file(data_directory)) return std::make_unique<ContentIndex>(std::move(*file));
  auto memory = TRY(open_with_schema(":memory:"));
  return std::make_unique<ContentIndex>(std::move(memory));
}

Result<std::optional<ScopeState>> ContentIndex::read_indexed_scope(Uuid id, ContentKind kind) {
  return read_scope(*connection_.lock(), id, kind);
}

Result<> ContentIndex::replace_content_scopes(Uuid id, const std::vector<IndexedScope>& scopes) {
  if (scopes.empty()) return {};
  const auto connection = connection_.lock();
  // An error in one scope undoes those before it, so the kinds of an instance change together.
  return connection->transaction([&]() -> Result<> {
    for (const auto& scope : scopes) TRY(replace_scope(*connection, id.text(), scope));
    return {};
  });
}

Result<std::vector<PendingScope>> ContentIndex::replace_unchanged_scopes(std::vector<PendingScope> scopes) {
  std::vector<PendingScope> written;
  if (scopes.empty()) return written;
  const auto connection = connection_.lock();
  TRY(connection->transaction([&]() -> Result<> {
    for (auto& pending : scopes) {
      // Checked under the same connection lock as the write, so no other thread can slip in
      // between. Two empty states also match: the scope wasn't indexed then and still isn't.
      if (TRY(read_scope(*connection, pending.id, pending.scope.kind)) != pending.indexed) continue;
      // A scope that cannot be written spoils only itself, as when each had a transaction of its own.
      TRY(connection->run_script("SAVEPOINT scope"));
      // The error is turned into a flag instead of being passed on, which would end the whole
      // transaction.
      const bool replaced = replace_scope(*connection, pending.id.text(), pending.scope).has_value();
      if (!replaced) TRY(connection->run_script("ROLLBACK TO scope"));
      // `ROLLBACK TO` undoes the changes but keeps the savepoint open, so it is released in both
      // cases.
      TRY(connection->run_script("RELEASE scope"));
      if (replaced) written.push_back(std::move(pending));
    }
    return {};
  }));
  return written;
}

Result<> ContentIndex::delete_instance_scopes(Uuid id) {
  return connection_.lock()->run("DELETE FROM scopes WHERE instance=?1", {id.text()});
}

Result<std::vector<std::string>> ContentIndex::unidentified_hashes(Uuid id, ContentKind kind) {
  const auto rows = TRY(connection_.lock()->query(unidentified_query, {id.text(), folder_name(kind)}));
  std::vector<std::string> hashes;
  for (const auto& row : rows) hashes.push_back(row[0]);
  return hashes;
}

Result<> ContentIndex::store_provider_identities(const std::vector<std::string>& hashes,
                                                 const std::map<std::string, std::string>& projects) {
  const auto now = static_cast<std::int64_t>(unix_seconds());
  const auto connection = connection_.lock();
  return connection->transaction([&]() -> Result<> {
    for (const auto& hash : hashes) {
      const bool is_known = projects.contains(hash);
      // Digests that the provider didn't know are stored as well, without a project. Otherwise
      // they would count as unasked and keep answers open.
      const auto project = is_known ? sqlite::Parameter(projects.at(hash)) : sqlite::Parameter();
      const auto expires = now + (is_known ? known_identity_lifetime : unknown_identity_lifetime).count();
      TRY(connection->run("INSERT OR REPLACE INTO identities VALUES(?1,?2,?3)", {hash, project, expires}));
    }
    return {};
  });
}

Result<std::map<Uuid, bool>> ContentIndex::query_content_membership(
    ContentKind kind, const std::vector<std::string>& projects, const std::map<Uuid, std::string>& expected_stamps) {
  // Passed as one JSON array that `json_each` unpacks, so the statement is the same for any number
  // of projects.
  const auto wanted = TRY(json::write(projects));
  // When every wanted project is a CurseForge one, unidentified files can't change the answer, and
  // "open" is never returned. With "alpha" and "cf:1" the flag is 1.
  const std::int64_t asks_for_modrinth = !std::ranges::all_of(projects, is_curseforge_id);
  const auto rows = TRY(connection_.lock()->query(membership_query, {folder_name(kind), wanted, asks_for_modrinth}));

  std::map<Uuid, bool> answers;
  for (const auto& row : rows) {
    const auto id = TRY(Uuid::parse(row[0]));
    const auto& stamp = row[1];
    const auto& answer = row[2];
    const bool is_current = expected_stamps.contains(id) && expected_stamps.at(id) == stamp;
    // "held" wins over "open" in the query, so one match settles a scope even if other files in it
    // are unidentified. Callers must read a missing id as unknown, not as false.
    if (is_current && answer != "open") answers[id] = answer == "held";
  }
  return answers;
}

}  // namespace velmor
