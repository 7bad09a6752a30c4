// The little of SQLite that the index needs. Values reach a statement only as bound parameters, and a statement is
// prepared once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmor::sqlite {

/// The cause of a failure that says the file is no sound database.
struct Damaged {};

using Parameter = std::variant<std::nullptr_t, std::int64_t, std::string_view>;
using Parameters = std::initializer_list<Parameter>;
/// Each column as text; NULL is empty.
using Row = std::vector<std::string>;

/// For one thread at a time.
class Connection {
 public:
  /// Creates a missing file.
  static Result<Connection> open(const std::string& name);

  /// Any number of statements without parameters.
  Result<> run_script(const char* script);
  /// `sql` is a literal.
  Result<std::vector<Row>> query(std::string_view sql, Parameters parameters = {});
  Result<> run(std::string_view sql, Parameters parameters = {});
  /// Commits what `work` did, or nothing of it.
  Result<> transaction(const std::function<Result<>()>& work);
  /// Reads every page.
  Result<> check_for_damage();

 private:
  using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

  explicit Connection(sqlite3* handle);

  Result<sqlite3_stmt*> prepare(std::string_view sql);
  Result<> check(int code) const;

  std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle_;
  std::map<std::string_view, Statement> statements_;
};

}  // namespace velmor::sqlite
