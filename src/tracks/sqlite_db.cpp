/*
 * Wraps one SQLite connection, its prepared statements and its transactions, and turns every
 * failing SQLite return code into a SqliteError. SqliteStmt and SqliteTransaction hold the
 * connection by reference, so the SqliteDb must outlive them.
 */
#include "tracks/sqlite_db.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <sqlite3.h>

namespace mv::tracks {

SqliteDb::SqliteDb(const std::filesystem::path& file) {
  const int rc = sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can return a handle even on failure; that handle carries the error text and
    // must still be closed. A null handle means no memory was available.
    const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(fmt::format("cannot open {}: {}", file.string(), msg));
  }
  // A call on a locked database waits up to 2000 ms before it reports busy.
  sqlite3_busy_timeout(db_, 2000);
  // SQLite leaves foreign key checks off unless each connection turns them on, so every open does
  // it.
  exec("PRAGMA foreign_keys = ON");
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    // The message from sqlite3_exec is preferred; SQLite allocated it, so it is freed before the
    // throw.
    const std::string msg = err ? err : error();
    sqlite3_free(err);
    throw SqliteError(msg);
  }
}

std::string SqliteDb::error() const { return sqlite3_errmsg(db_); }
int SqliteDb::changes() { return sqlite3_changes(db_); }

SqliteStmt::SqliteStmt(SqliteDb& db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    throw SqliteError(db.error());
}

SqliteStmt::~SqliteStmt() { sqlite3_finalize(stmt_); }

SqliteStmt& SqliteStmt::bind(int i, std::int64_t v) {
  if (sqlite3_bind_int64(stmt_, i, v) != SQLITE_OK) throw SqliteError(db_.error());
  return *this;
}

SqliteStmt& SqliteStmt::bind(int i, double v) {
  if (!std::isfinite(v)) return bind_null(i);
  if (sqlite3_bind_double(stmt_, i, v) != SQLITE_OK) throw SqliteError(db_.error());
  return *this;
}

SqliteStmt& SqliteStmt::bind(int i, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string_view may end after the call.
  if (sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    throw SqliteError(db_.error());
  return *this;
}

SqliteStmt& SqliteStmt::bind_null(int i) {
  if (sqlite3_bind_null(stmt_, i) != SQLITE_OK) throw SqliteError(db_.error());
  return *this;
}

bool SqliteStmt::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqliteError(db_.error());
}

void SqliteStmt::run() {
  // Any row the statement returns is ignored; the reset afterwards lets it run again with new
  // bindings.
  step();
  reset();
}

void SqliteStmt::reset() {
  sqlite3_reset(stmt_);
  // Clearing the bindings makes parameters left unbound on the next run NULL instead of keeping
  // their old values.
  sqlite3_clear_bindings(stmt_);
}

bool SqliteStmt::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t SqliteStmt::int64(int col) const { return sqlite3_column_int64(stmt_, col); }
double SqliteStmt::real(int col) const {
  return is_null(col) ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(stmt_, col);
}
std::string SqliteStmt::text(int col) const {
  const unsigned char* t = sqlite3_column_text(stmt_, col);
  // The length comes from sqlite3_column_bytes, so text with embedded zero bytes is kept whole;
  // NULL reads as an empty string.
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
           : std::string();
}

// BEGIN IMMEDIATE takes the write lock at once, so a lock conflict shows up here rather than at
// the first write.
SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  if (done_) return;
  try {
    // A failing rollback is swallowed, because an exception leaving the destructor would end the
    // program.
    db_.exec("ROLLBACK");
  } catch (const SqliteError&) {
  }
}

void SqliteTransaction::commit() {
  // done_ is set only after COMMIT succeeds, so after a failed commit the destructor still rolls
  // back.
  db_.exec("COMMIT");
  done_ = true;
}

}  // namespace mv::tracks
