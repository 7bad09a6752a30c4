/*
 * Wraps a SQLite handle so that result codes become a Result. A query takes its statement from a
 * cache keyed by the SQL text, binds the parameters, steps until no row is left and resets the
 * statement for its next use. The statements that open and close a transaction go the same way.
 */
#include "content/index/sqlite.h"

#include <sqlite3.h>

#include "base/cleanup.h"

namespace velmor::sqlite {
namespace {

constexpr int busy_timeout_ms = 5000;

int bind_parameter(sqlite3_stmt* statement, int number, const Parameter& parameter) {
  if (const auto* integer = std::get_if<std::int64_t>(&parameter)) {
    return sqlite3_bind_int64(statement, number, *integer);
  }
  if (const auto* text = std::get_if<std::string_view>(&parameter)) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
    return sqlite3_bind_text64(statement, number, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  return sqlite3_bind_null(statement, number);
}

Row read_row(sqlite3_stmt* statement) {
  Row row;
  for (int column = 0; column < sqlite3_column_count(statement); ++column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    row.emplace_back(text ? text : "");
  }
  return row;
}

}  // namespace

Connection::Connection(sqlite3* handle) : handle_(handle, sqlite3_close_v2) {}

Result<Connection> Connection::open(const std::string& name) {
  constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  sqlite3* handle = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
  // Owned before the code is checked, because a failed open usually still yields a handle, which
  // carries the error message and has to be closed.
  Connection connection(handle);
  TRY(connection.check(code));
  sqlite3_busy_timeout(handle, busy_timeout_ms);
  return connection;
}

Result<> Connection::check(int code) const {
  if (code == SQLITE_OK || code == SQLITE_DONE) return {};
  // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xFF is 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  const bool is_damage = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
  return fail(CoreError(sqlite3_errmsg(handle_.get()), is_damage ? std::any(Damaged()) : std::any()));
}

Result<> Connection::run_script(const char* script) {
  return check(sqlite3_exec(handle_.get(), script, nullptr, nullptr, nullptr));
}

Result<sqlite3_stmt*> Connection::prepare(std::string_view sql) {
  if (const auto known = statements_.find(sql); known != statements_.end()) return known->second.get();
  sqlite3_stmt* statement = nullptr;
  TRY(check(sqlite3_prepare_v2(handle_.get(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr)));
  // The key is a view of the caller's text, not a copy, so that text must live as long as the
  // connection.
  statements_.emplace(sql, Statement(statement, sqlite3_finalize));
  return statement;
}

Result<std::vector<Row>> Connection::query(std::string_view sql, Parameters parameters) {
  auto* statement = TRY(prepare(sql));
  // Runs on failures too; a cached statement left in mid-step could keep its read transaction
  // open.
  const Cleanup reset([statement] { sqlite3_reset(statement); });
  int number = 0;
  for (const auto& parameter : parameters) TRY(check(bind_parameter(statement, ++number, parameter)));

  std::vector<Row> rows;
  int code = SQLITE_OK;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) rows.push_back(read_row(statement));
  TRY(check(code));
  return rows;
}

Result<> Connection::run(std::string_view sql, Parameters parameters) {
  TRY(query(sql, parameters));
  return {};
}

Result<> Connection::transaction(const std::function<Result<>()>& work) {
  TRY(run("BEGIN DEFERRED"));
  // Also covers a failed COMMIT. Its own failure is ignored so that the first one is reported.
  Cleanup roll_back([this] { run("ROLLBACK").ignore(); });
  TRY(work());
  TRY(run("COMMIT"));
  roll_back.dismiss();
  return {};
}

Result<> Connection::check_for_damage() {
  const auto findings = TRY(query("PRAGMA quick_check(1)"));
  // A sound database answers with the single row "ok".
  if (findings.empty() || findings[0][0] != "ok") return fail(CoreError("The database is damaged", Damaged()));
  return {};
}

}  // namespace velmor::sqlite
