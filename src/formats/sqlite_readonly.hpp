// Read-only access to an SQLite 3 database file. The file is opened read-only (a missing path
// is an error, never a new file), schema-defined functions are not trusted, text and blob
// values are capped in size, and parameters are always bound, never pasted into the SQL text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/value.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace mv::formats {

// A database that cannot be opened or a statement that fails; query() is the SQL text (empty
// when opening failed), what() the engine's message.
class SqlError : public std::runtime_error {
 public:
  SqlError(std::string query, const std::string& message) : std::runtime_error(message), query_(std::move(query)) {}
  const std::string& query() const { return query_; }

 private:
  std::string query_;
};

class SqliteReadOnly {
 public:
  // Longest text or blob value the engine will hand out or build; longer ones fail the statement.
  static constexpr int DEFAULT_MAX_VALUE_BYTES = 1 << 20;

  explicit SqliteReadOnly(const std::filesystem::path& path, int max_value_bytes = DEFAULT_MAX_VALUE_BYTES);
  ~SqliteReadOnly();
  SqliteReadOnly(const SqliteReadOnly&) = delete;
  SqliteReadOnly& operator=(const SqliteReadOnly&) = delete;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class SqlStatement {
 public:
  SqlStatement(const SqliteReadOnly& db, std::string query);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  // Parameters count from 1.
  void bind(int index, std::int64_t value);
  void bind(int index, std::string_view text);
  // Moves to the next row: true with a row, false at the end; throws SqlError on failure.
  bool step();

  int column_count() const;
  std::string column_name(int i) const;
  // The column of the current row: int64, double or text; null and blobs give null.
  mv::Value column(int i) const;
  const std::string& query() const { return query_; }

 private:
  [[noreturn]] void fail() const;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string query_;
};

}  // namespace mv::formats
