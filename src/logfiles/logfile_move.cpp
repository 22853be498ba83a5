// Moving a log into another date folder. The move is checked as a whole before the first file
// moves, so it never replaces another log's files and never half happens because of a clash.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "logfiles/logfile.hpp"
#include "store/file_help.hpp"
#include "store/logfile_layout.hpp"
#include "store/logfile_names.hpp"

namespace mv::logfiles {

namespace fs = std::filesystem;

namespace {

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool same_content(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 16), bb(1 << 16);
  while (fa && fb) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
  }
  return fa.eof() && fb.eof();
}

}  // namespace

void LogFile::move(const std::string& datestring_new, bool copy_eventlog) {
  store::checked_component(datestring_new, "date string");
  const fs::path target = store::getLogfilefolder(datestring_new, root_);
  std::error_code ec;
  if (!fs::is_directory(target, ec))
    throw std::runtime_error(fmt::format("{}target date folder {} does not exist", prefix(), target.string()));
  if (datestring_new == datestring_)
    throw std::runtime_error(fmt::format("{}the log is already in {}", prefix(), datestring_new));

  // None of the files the move brings may exist at the target: they would belong to another
  // log there (either raw form counts, so a day never holds both forms of one number).
  const std::vector<std::string> own = {getFilepathRAW(), getFilepath(), getFilepathCanRaw(), getFilepathCan()};
  const fs::path folder_out = getFolderOut();
  const fs::path target_sub = target / folder_out.filename();
  std::vector<std::string> names = {fmt::format(store::FILEFORMAT_LOGFILE_RAW, lognum_),
                                    fmt::format(store::FILEFORMAT_LOGFILE_RAW_OLD, lognum_),
                                    folder_out.filename().string()};
  for (const std::string& f : own) names.push_back(fs::path(f).filename().string());
  for (const std::string& name : names)
    if (fs::exists(target / name, ec))
      throw std::runtime_error(fmt::format("{}not moved: {} already holds {}", prefix(), datestring_new, name));
  // The event log may already be there from another log of the same day moved before; only the
  // same file may stay in place, another day's event log of that number may not be replaced.
  const std::string ev_raw = getFilepathEventRaw(), ev_mat = getFilepathEvent();
  const bool has_ev_raw = is_file(ev_raw);
  if (!ev_raw.empty()) {
    for (const char* fmt_name : {"EventLog{:02}.qel", "EventLog{:02}.TXT", "EventLog{:02}.mat"}) {
      const fs::path at_target = target / fmt::format(fmt::runtime(fmt_name), *getEventLognum());
      if (!is_file(at_target)) continue;
      const fs::path target_raw = target / fs::path(ev_raw).filename();
      if (!has_ev_raw || !is_file(target_raw) || !same_content(ev_raw, target_raw))
        throw std::runtime_error(
            fmt::format("{}not moved: {} holds another {}", prefix(), datestring_new, at_target.filename().string()));
    }
  }

  // A target that appeared since the check above stops the move instead of being replaced.
  auto done = [&](bool ok, const fs::path& name) {
    if (!ok)
      throw std::runtime_error(
          fmt::format("{}not moved: {} already holds {}", prefix(), datestring_new, name.filename().string()));
  };
  for (const std::string& f : own)
    if (is_file(f)) done(store::file_move(f, target.string(), false).has_value(), f);
  if (!ev_raw.empty()) {
    for (const std::string& f : {ev_raw, ev_mat}) {
      if (!is_file(f)) continue;
      done((copy_eventlog ? store::file_copy(f, target.string(), true) : store::file_move(f, target.string(), true))
               .has_value(),
           f);
    }
  }
  if (fs::is_directory(folder_out, ec)) done(store::folder_move(folder_out.string(), target_sub.string()), target_sub);
  Log(fmt::format("{}moved to {}", prefix(), datestring_new));
}

}  // namespace mv::logfiles
