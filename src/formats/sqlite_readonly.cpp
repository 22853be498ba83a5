/*
 * Wraps a read-only SQLite connection and the statements prepared on it. SqliteReadOnly opens the
 * file and sets its limits once; each SqlStatement keeps only the raw handle, so the connection
 * must outlive every statement built on it. A statement is prepared in its constructor, then
 * bound, stepped row by row and read column by column. Every failing engine call becomes an
 * SqlError that carries the SQL text.
 */
#include "formats/sqlite_readonly.hpp"

#include <sqlite3.h>

namespace mv::formats {

namespace {

// Waiting for a writer that holds the file locked, at most this long per statement.
constexpr int BUSY_TIMEOUT_MS = 2000;

}  // namespace

SqliteReadOnly::SqliteReadOnly(const std::filesystem::path& path, int max_value_bytes) {
  // An absolute path never reads as a "file:" URI, so the name cannot add open options.
  const std::string name = std::filesystem::absolute(path).string();
  const int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still allocate a handle, and that handle's message is more specific than
    // the generic text for the code.
    const std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError({}, msg);
  }
  // The cap is set before any statement exists, so every statement prepared later works under it.
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, max_value_bytes);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
}

SqliteReadOnly::~SqliteReadOnly() { sqlite3_close(db_); }

SqlStatement::SqlStatement(const SqliteReadOnly& db, std::string query) : db_(db.handle()), query_(std::move(query)) {
  // The explicit byte length saves a scan for the terminator. Only the first statement in query_
  // is compiled, and any SQL text after it is ignored.
  if (sqlite3_prepare_v2(db_, query_.c_str(), static_cast<int>(query_.size()), &stmt_, nullptr) != SQLITE_OK) fail();
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

// sqlite3_errmsg reports the connection's latest error, so fail must be called straight after the
// call that failed.
void SqlStatement::fail() const { throw SqlError(query_, sqlite3_errmsg(db_)); }

void SqlStatement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail();
}

void SqlStatement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes the engine copy the bytes, so the caller's view may end right after
  // this call.
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    fail();
}

bool SqlStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail();
}

int SqlStatement::column_count() const { return sqlite3_column_count(stmt_); }

std::string SqlStatement::column_name(int i) const {
  const char* name = sqlite3_column_name(stmt_, i);
  return name ? name : "";
}

mv::Value SqlStatement::column(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return mv::Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: return mv::Value(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      // Reading the text before its byte count keeps the length in step with the UTF-8 form, and
      // embedded NUL bytes survive; a null pointer gives a null Value.
      return text ? mv::Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))))
                  : mv::Value();
    }
    default: return mv::Value();
  }
}

}  // namespace mv::formats
