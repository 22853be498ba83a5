/*
 * Reads the "DATA_HIST" table of a SQLite file into a data set with one group holding one trace
 * per column, then adds the derived traces. read_rows checks that the name is a stored table,
 * counts the selected rows for the size limit and the progress total, and reads every row in
 * timestamp order into traces that start as integers. read_dbdata opens the file and turns SQL,
 * format and memory failures into a DbDataError that names the path. load_dbdata wraps
 * read_dbdata: a missing file or any DbDataError is logged and gives an empty data set.
 */
#include "formats/datahist_db.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/clock.hpp"
#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "formats/datahist_derived.hpp"
#include "formats/datahist_vocabulary.hpp"
#include "formats/sqlite_readonly.hpp"

namespace mv::formats {

namespace {

using data::Type_Data;
using data::Type_Group;
using data::Type_Trace;

// At most four progress reports per second, so a fast read does not flood the callback.
constexpr std::int64_t PROGRESS_PERIOD_MS = 250;

// Calls the callback with a fraction when more than the period has passed since it last did.
class ProgressGate {
 public:
  // last_ starts at construction, so the first report comes only after a full period has passed.
  explicit ProgressGate(const DbProgressFn& fn) : fn_(fn), last_(mono_ms()) {}
  void operator()(std::size_t done, std::size_t total) {
    // A zero total would divide by zero, so an empty selection reports nothing.
    if (!fn_ || total == 0) return;
    const std::int64_t now = mono_ms();
    if (now - last_ <= PROGRESS_PERIOD_MS) return;
    last_ = now;
    // The count is taken before the read, and rows added meanwhile can push done past total, so
    // the fraction is clamped to 1.
    fn_(std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
  }

 private:
  // Held by reference: the gate must not outlive the callback it was built from, which holds
  // inside read_rows.
  const DbProgressFn& fn_;
  std::int64_t last_;
};

// A "view" of that name could compute rows without end; only a stored table is read.
void require_table(const SqliteReadOnly& db) {
  // SQLite matches object names without regard to case, so NOCASE finds the table however its name
  // is written.
  SqlStatement kind(db, "SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE");
  kind.bind(1, SQL_TABLE_DATA_HIST);
  // No row means no such object; the check passes, and the later SELECT on the table then fails as
  // a SqlError.
  if (kind.step()) {
    const mv::Value type = kind.column(0);
    if (!type.is_string() || type.as_string() != "table")
      throw DbDataError(fmt::format("'{}' is not a table", SQL_TABLE_DATA_HIST));
  }
}

void check_size(std::size_t rows, std::size_t columns) {
  // Dividing instead of multiplying cannot overflow: with 16 columns the limit is 2^28 / 16 =
  // 16777216 rows. Zero columns set no limit.
  if (columns != 0 && rows > DATAHIST_MAX_CELLS / columns)
    throw DbDataError(fmt::format("{} rows of {} columns are more than {} values", rows, columns, DATAHIST_MAX_CELLS));
}

Type_Data read_rows(const SqliteReadOnly& db, std::optional<std::int64_t> device_id, const DbProgressFn& progress) {
  // A device id of 0 counts as no id, so all rows are read.
  const bool by_device = device_id && *device_id != 0;
  const std::string condition = by_device ? fmt::format(" WHERE {} = ?1", SQL_COL_DEVICE_ID) : "";
  require_table(db);

  SqlStatement count(db, fmt::format("SELECT COUNT(*) FROM {}{}", SQL_TABLE_DATA_HIST, condition));
  if (by_device) count.bind(1, *device_id);
  count.step();
  const mv::Value n_value = count.column(0);
  // A count that is negative or not an integer becomes 0, which only turns off reserve and
  // progress, not the read.
  const auto n_rows = static_cast<std::size_t>(std::max<std::int64_t>(0, n_value.is_int() ? n_value.as_int() : 0));

  // Ordered by time: a data set's samples must ascend in time, whatever order the rows were
  // stored in (free for the device layout, whose key is the timestamp).
  SqlStatement rows(db,
                    fmt::format("SELECT * FROM {}{} ORDER BY {}", SQL_TABLE_DATA_HIST, condition, SQL_COL_TIMESTAMP));
  if (by_device) rows.bind(1, *device_id);
  const int n_cols = rows.column_count();
  std::vector<std::string> names(static_cast<std::size_t>(n_cols));
  for (int c = 0; c < n_cols; ++c) names[static_cast<std::size_t>(c)] = rows.column_name(c);
  // meta_col stays -1 when there is no "meta" column, so no column index matches it below.
  const auto meta_it = std::find(names.begin(), names.end(), SQL_COL_META);
  const int meta_col = meta_it == names.end() ? -1 : static_cast<int>(meta_it - names.begin());
  check_size(n_rows, names.size());

  // Columns start as whole numbers and widen to doubles or mixed values when a row needs it.
  std::vector<Type_Trace> traces(names.size(), Type_Trace(std::vector<std::int64_t>{}));
  // Reserving the counted rows keeps each trace from reallocating while it grows.
  for (Type_Trace& t : traces) t.reserve(n_rows);
  ProgressGate gate(progress);
  std::size_t n_read = 0;
  while (rows.step()) {
    // The counted size was checked before the loop, but rows can be added while reading, so the
    // limit is checked again with the real count.
    check_size(++n_read, names.size());  // rows added while reading
    for (int c = 0; c < n_cols; ++c) {
      mv::Value v = rows.column(c);
      // A NULL meta becomes 0, so a missing meta does not leave a null among the column's numbers.
      if (c == meta_col && v.is_null()) v = mv::Value(std::int64_t{0});
      traces[static_cast<std::size_t>(c)].push_back(v);
    }
    gate(n_read, n_rows);
  }
  Log(fmt::format("Found Samples: {}", n_read));
  // An empty table returns before the timestamp check, so a table without rows never throws for a
  // missing column.
  if (n_read == 0) return {};
  // datahist_add_derived needs the timestamp trace, so its absence is refused before the group is
  // built.
  if (std::find(names.begin(), names.end(), SQL_COL_TIMESTAMP) == names.end())
    throw DbDataError(fmt::format("'{}' has no column '{}'", SQL_TABLE_DATA_HIST, SQL_COL_TIMESTAMP));

  Type_Data Data;
  Type_Group& g = Data.set(std::string(data::GROUP_DATA_HIST), Type_Group{});
  // Traces are moved out under their column names in result order; the vectors are left empty.
  for (std::size_t c = 0; c < names.size(); ++c) g.set(names[c], std::move(traces[c]));
  datahist_add_derived(Data);
  return Data;
}

}  // namespace

Type_Data read_dbdata(const std::filesystem::path& path_db, std::optional<std::int64_t> device_id,
                      const DbProgressFn& callback_progress) {
  try {
    // The database stays open only for this call and is closed when the function ends, whether it
    // returns or throws.
    const SqliteReadOnly db(path_db);
    return read_rows(db, device_id, callback_progress);
  } catch (const SqlError& e) {
    // Both rethrows prefix the path to the message and keep the failing query, which load_dbdata
    // logs.
    throw DbDataError(fmt::format("{}: {}", path_db.string(), e.what()), e.query());
  } catch (const DbDataError& e) {
    throw DbDataError(fmt::format("{}: {}", path_db.string(), e.what()), e.query());
  } catch (const std::bad_alloc&) {
    // Memory runs out mostly in reserve or push_back for a large table; it becomes an ordinary
    // load failure.
    throw DbDataError(fmt::format("{}: out of memory", path_db.string()));
  }
}

Type_Data load_dbdata(const std::filesystem::path& path_db, std::optional<std::int64_t> device_id,
                      const DbProgressFn& callback_progress) {
  // The error_code overload does not throw, so a path that cannot be checked is treated as
  // missing.
  std::error_code ec;
  if (!std::filesystem::exists(path_db, ec)) {
    Log(fmt::format("load_dbdata: no such file: {}", path_db.string()));
    return {};
  }
  try {
    return read_dbdata(path_db, device_id, callback_progress);
  } catch (const DbDataError& e) {
    // Only failures that came from a statement carry a query, so this line appears just for SQL
    // errors.
    if (!e.query().empty()) LogE(fmt::format("SQL ERROR with query: '{}'", e.query()));
    LogE(fmt::format("load_dbdata: {}", e.what()));
  }
  return {};
}

}  // namespace mv::formats
