/*
 * Defines every command-line option with its kind, default and help text, parses argument words
 * into an Options record, and then derives dependent values. build_table fills a static table
 * once. option_index maps names to entries of that table, and each Options starts as a Dict
 * holding every option's default in table order. get_opt walks the words, fills values by option
 * kind and collects unknown words, then calls apply_derived, which fills unset ports, expands view
 * bundles and rejects --tracks without the database options. opt() is the process-wide record, and
 * fix_option_set overwrites a record with a fixed option set.
 */
#include "core/options.hpp"

#include <fmt/format.h>

#include <charconv>
#include <sstream>
#include <unordered_map>

#include "core/syslog.hpp"

namespace mv {

namespace {

// Flag and truth options default to false; integer and text options take the given default, where
// nullptr stands for an absent value.
OptionDef flag(const char* n, std::string help) { return {n, OptKind::Flag, false, std::move(help)}; }
OptionDef integer(const char* n, Value def, std::string help) {
  return {n, OptKind::Integer, std::move(def), std::move(help)};
}
OptionDef text(const char* n, Value def, std::string help) {
  return {n, OptKind::Text, std::move(def), std::move(help)};
}
OptionDef truth(const char* n, std::string help) { return {n, OptKind::Truth, false, std::move(help)}; }

// These lists appear only in help texts.
const char* const kTestbenches = "esc, loadcell, quadro";
const char* const kSimulations = "dmc";
const char* const kDevelopModes = "sketch, mockup1, mockup2, mockup3";

// The order here is the listing order of options_help and the order in which every Options record
// is filled.
std::vector<OptionDef> build_table() {
  std::vector<OptionDef> t = {
      flag("debug", "run in debug mode"),
      flag("verbose", "run in verbose mode"),
      flag("sys", "enable system monitoring"),
      flag("statelog", "enable state vector logging"),
      flag("setup", "start setup procedure to set path variables"),
      flag("setup_dir_logfiles", "start setup procedure to set path variables"),
      flag("setup_post_install", "start post install procedure to set path variables"),
      text("flavor", "", "set a specific flavor of Morvane"),
      flag("admin", "run Morvane in Admin Mode"),
      flag("demo", "run in demo mode (disables edit functions)"),
      flag("desktop", "enable options only allowed when hosted on local desktop pc"),
      flag("single_client", "disable multi client support all modules handle all client requests"),
      text("open", "", "open the given file"),
      flag("ser_only", "start in special serial only mode"),
      flag("web", "start website module"),
      integer("web_port", 5000, "webserver port"),
      flag("web_ssl", "enable https with ssl cert"),
      flag("web_only_local", "if set webserver is only acceptable on this machine"),
      flag("web_open", "open website in default browser"),
      flag("web_open_kiosk", "open website in chrome in kiosk/fullscreen mode"),
      flag("offline", "set this no internet connection available"),
      flag("web_login", "enable login for web interface"),
      flag("view_overview", "add overview view to web interface"),
      flag("view_settings", "add settings view to web interface"),
      flag("view_map", "add maps view to web interface"),
      flag("view_stream", "add stream view to web interface"),
      flag("view_serial_only", "add serial view to web interface"),
      flag("view_config", "add config view to web interface"),
      flag("view_state", "add state view to web interface"),
      flag("view_charts", "add charts view to web interface"),
      flag("view_imu", "add imu view to web interface"),
      flag("view_bms", "add bms view to web interface"),
      flag("view_logfiles", "add logfiles view to web interface"),
      flag("view_logdata_multi", "add logdata multi view to web interface"),
      flag("view_lapdata_multi", "add lapdata multi view to web interface"),
      flag("view_scene", "add 3d scene view to web interface"),
      flag("view_laptimes", "add laptimes view to web interface"),
      flag("view_tracks", "add tracks view to web interface"),
      flag("view_db_status", "add database status view to web interface"),
      flag("view_db_datahist", "add database datahist view to web interface"),
      flag("view_db_devices", "add database devices view to web interface"),
      flag("view_firmware", "add device firmware management view to web interface"),
      flag("view_debug_at", "add debug view for at commands to web interface"),
      flag("views_dev", "add all dev views"),
  };
  // The view_dev_* flags go between views_dev and views_vandrel and have no help text.
  for (const char* n : {"view_dev_sketch", "view_dev_dev1", "view_dev_dev2", "view_dev_dev3", "view_dev_backend",
                        "view_dev_db", "view_dev_scene", "view_dev_ui", "view_dev_test", "view_dev_demo"})
    t.push_back(flag(n, ""));
  std::vector<OptionDef> rest = {
      flag("views_vandrel", "add Vandrel views to web interface"),
      flag("views_ambrel", "add Ambrel views to web interface"),
      flag("streams", "start stream manager"),
      flag("ser", "start serial module"),
      flag("ser_isBin", "start serial module"),
      text("ser_port", nullptr, "serial port to connect to"),
      truth("ser_rts", "serial rts"),
      truth("ser_dtr", "serial dtr"),
      integer("ser_baud", 115200, "serial baud rate"),
      flag("ser2", "start serial 2 module"),
      text("ser2_port", nullptr, "serial 2 port to connect to"),
      truth("ser2_rts", "serial 2 rts"),
      truth("ser2_dtr", "serial 2 dtr"),
      integer("ser2_baud", 115200, "serial 2 baud rate"),
      flag("can", "start can module"),
      integer("can_baud", 1000000, "can baud rate"),
      flag("db", "start database modules"),
      flag("db_status", "enable database status"),
      flag("db_data", "enable database data"),
      flag("security", "enable security module"),
      flag("devices", "start devices modules"),
      flag("files", "start files module"),
      flag("ws_server", "start websocket server"),
      integer("ws_server_port", nullptr, "ws server port (default= web_port + 1)"),
      flag("ws_server_topic", "start websocket server that accepts topic data"),
      integer("ws_server_topic_port", nullptr, "ws server topic port (default= web_port + 4)"),
      flag("ws_server_out", "start ws server out that outputs like a Vandrel (can be used as a simulated vandrel)"),
      flag("ws_server_out_bridge",
           "bridge all rx/tx from all clients of ws_server to ws_server_out (use only for simulation where a single "
           "client is connected)"),
      integer("ws_server_out_port", nullptr, "ws server port (default= web_port + 3)"),
      flag("ws_client", "start websocket client"),
      flag("ws_client_topic", "start websocket client topic"),
      flag("udp", "start udp socket"),
      integer("udp_port", nullptr, "udp socket port (default= web_port + 5)"),
      flag("tcp_server", "start tcp server"),
      integer("tcp_server_port", nullptr, "tcp server port (default= web_port + 6)"),
      flag("mqtt", "start general mqtt module"),
      flag("mqtt_stream", "start mqtt stream module"),
      text("mqtt_broker_addr", nullptr, "address of mqtt broker to connect to"),
      integer("mqtt_broker_port", nullptr, "port of mqtt broker to connect to"),
      flag("ble_client", "start ble_client module"),
      flag("ups", "start ups module"),
      flag("tb", "enable testbench modules"),
      text("testbench_type", "", fmt::format("testbench type like '{}'", kTestbenches)),
      flag("tb_io", "start tb io module"),
      flag("dl24", "start dl24 module"),
      flag("ppk2", "start Nordic Power Profiler Kit2 module"),
      flag("pubstatecoll", "start pubstate collector"),
      flag("events", "start events handler"),
      flag("tracks", "start tracks module"),
      flag("laptimes", "start pubstate collector"),
      flag("firmware", "start firmware manager"),
      flag("rtk", "start rtk correction data distributor"),
      flag("ws_client_sys", "connect to the local websocket service of the system monitor"),
      text("sim", "", fmt::format("simulation type like '{}'", kSimulations)),
      flag("validate", "enable validate modules"),
      flag("validate_validate", "enable validate module of other modules"),
      flag("benchmark", "enable benchmark modules"),
      flag("dev", "enable developer module"),
      text("dev_mode", "", fmt::format("develop mode like '{}'", kDevelopModes)),
      flag("dev_func1", "execute develop func1"),
      flag("dev_func2", "execute develop func2"),
      flag("dev_func3", "execute develop func3"),
      flag("onsen", "enable onsen mode"),
  };
  for (auto& o : rest) t.push_back(std::move(o));
  return t;
}

// Built on first use from the static table; the string_view keys and entry pointers stay valid
// because the table lives for the whole program.
const std::unordered_map<std::string_view, const OptionDef*>& option_index() {
  static const auto idx = [] {
    std::unordered_map<std::string_view, const OptionDef*> m;
    for (const auto& o : option_table()) m.emplace(o.name, &o);
    return m;
  }();
  return idx;
}

// Runs after all words are parsed, so the implications see the final values.
void apply_derived(Options& o) {
  const std::int64_t port = o.integer("web_port");
  const std::pair<const char*, int> derived[] = {{"ws_server_port", 1},
                                                 {"ws_server_out_port", 3},
                                                 {"ws_server_topic_port", 4},
                                                 {"udp_port", 5},
                                                 {"tcp_server_port", 6}};
  // Ports still reading 0 (absent, or given as 0) become web_port plus an offset: with web_port
  // 5000, ws_server_port is 5001, ws_server_out_port 5003, ws_server_topic_port 5004, udp_port
  // 5005 and tcp_server_port 5006.
  for (const auto& [name, off] : derived)
    if (o.integer(name) == 0) o.set(name, port + off);
  if (o.flag("ser_only")) o.set("view_serial_only", true);
  // The bundle flags only switch views on; views set individually stay on either way.
  if (o.flag("views_vandrel"))
    for (const char* v :
         {"view_overview", "view_stream", "view_imu", "view_state", "view_map", "view_charts", "view_config"})
      o.set(v, true);
  if (o.flag("views_ambrel"))
    for (const char* v : {"view_overview", "view_stream", "view_state", "view_charts", "view_bms", "view_config"})
      o.set(v, true);
  // --ser_only also starts the serial module.
  if (o.flag("ser_only")) o.set("ser", true);
  // The check runs last, after the other implications have already been applied to o.
  if (o.flag("tracks") && !(o.flag("db") && o.flag("db_data")))
    throw OptionError("argument --tracks: requires --db and --db_data");
}

// Splits on whitespace only; there is no quoting.
std::vector<std::string> split_words(const char* words) {
  std::vector<std::string> out;
  std::istringstream in(words);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

const std::vector<OptionDef>& option_table() {
  // Built once on first call and shared by every caller.
  static const std::vector<OptionDef> table = build_table();
  return table;
}

// Starts with every option at its table default; derived ports and implications are applied only
// by get_opt, not here.
Options::Options() {
  values_.reserve(option_table().size());
  for (const auto& o : option_table()) values_.set(o.name, o.default_value);
}

// Uses Value truthiness, so it also answers for truth options and any other value kind.
bool Options::flag(std::string_view name) const { return get(name).truthy(); }

std::int64_t Options::integer(std::string_view name) const {
  const Value& v = get(name);
  // Absent (null) or non-integer values read as 0, which apply_derived treats as unset.
  return v.is_int() ? v.as_int() : 0;
}

std::string Options::text(std::string_view name) const {
  const Value& v = get(name);
  return v.is_string() ? v.as_string() : std::string();
}

const Value& Options::get(std::string_view name) const {
  // Unknown names throw std::out_of_range, not OptionError.
  if (const Value* v = values_.find(name)) return *v;
  throw std::out_of_range(fmt::format("unknown option {}", name));
}

void Options::set(std::string_view name, Value v) {
  // Only names created by the constructor can be set, so a record always holds exactly the table's
  // options.
  if (!values_.contains(name)) throw std::out_of_range(fmt::format("unknown option {}", name));
  values_.set(name, std::move(v));
}

Options get_opt(std::span<const std::string> args, const GetOptSettings& s) {
  Options o;
  const auto& idx = option_index();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& w = args[i];
    // Help is noted and parsing goes on, so a bad value later in the words still throws.
    if (w == "-h" || w == "--help") {
      o.help_requested = true;
      continue;
    }
    const OptionDef* def = nullptr;
    std::optional<std::string> inline_value;
    // Only words that start with -- and are longer than two characters are candidates; "--" alone
    // and single-dash words go to unknown.
    if (w.rfind("--", 0) == 0 && w.size() > 2) {
      std::string_view body = std::string_view(w).substr(2);
      // The name ends at the first '=', e.g. --web_port=8080 looks up web_port with the inline
      // value 8080; without '=' the whole body is the name.
      auto eq = body.find('=');
      auto it = idx.find(body.substr(0, eq));
      if (it != idx.end()) {
        def = it->second;
        if (eq != std::string_view::npos) inline_value = std::string(body.substr(eq + 1));
      }
    }
    if (!def) {
      // Unknown words never consume the next word, so a value following an unknown option is
      // collected as unknown too.
      o.unknown.push_back(w);
      continue;
    }
    if (def->kind == OptKind::Flag) {
      // Flags take no value: --web=1 is an error rather than a silent true.
      if (inline_value)
        throw OptionError(fmt::format("argument --{}: ignored explicit argument '{}'", def->name, *inline_value));
      o.set(def->name, true);
      continue;
    }
    std::string value;
    if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size() && !(args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2)) {
      value = args[++i];
    } else {
      // Reached at the end of the words or when another option word follows.
      throw OptionError(fmt::format("argument --{}: expected one argument", def->name));
    }
    switch (def->kind) {
      case OptKind::Integer: {
        std::int64_t n = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole text must be a decimal int64: 12abc, an empty inline value and out-of-range
        // numbers all throw.
        if (ec != std::errc() || p != value.data() + value.size())
          throw OptionError(fmt::format("argument --{}: invalid int value: '{}'", def->name, value));
        o.set(def->name, n);
        break;
      }
      // Text is stored as given, empty included; a repeated option keeps its last value.
      case OptKind::Text: o.set(def->name, value); break;
      // Truth options are true for any nonempty text, so --ser_rts 0 gives true and only
      // --ser_rts= gives false.
      case OptKind::Truth: o.set(def->name, !value.empty()); break;
      case OptKind::Flag: break;
    }
  }
  // Implications may still throw OptionError here, after every word was accepted.
  apply_derived(o);
  if (!o.unknown.empty() && !s.quiet) {
    List l;
    for (const auto& u : o.unknown) l.emplace_back(u);
    // The unknown words are logged once, as a list in their original order.
    Log("Ignoring unknown arguments: " + repr(Value(std::move(l))));
  }
  return o;
}

std::string options_help(const char* prog) {
  std::string out =
      fmt::format("usage: {} [options]\n\noptions:\n  -h, --help  show this help message and exit\n", prog);
  for (const auto& o : option_table()) {
    std::string lhs = fmt::format("--{}", o.name);
    // Options that take a value show N for integers and VALUE otherwise; the left column is padded
    // to 28 characters.
    if (o.kind != OptKind::Flag) lhs += fmt::format(" {}", o.kind == OptKind::Integer ? "N" : "VALUE");
    out += fmt::format("  {:<28} {}\n", lhs, o.help);
  }
  return out;
}

Options& opt() {
  // Created on first call with the defaults and shared by every caller.
  static Options o;
  return o;
}

std::vector<std::string>& command_line_args() {
  // Empty until start-up code fills it.
  static std::vector<std::string> args;
  return args;
}

// Copies the current record into a new Value.
Value get_opt_as_dict() { return Value(opt().values()); }

void fix_option_set(Options& o) {
  auto words = split_words(kFixedOptionWords);
  // The fixed record is complete, so options not named in the fixed words still overwrite o with
  // their defaults and derived values.
  Options fixed = get_opt(words, {.quiet = true});
  for (const auto& [name, value] : fixed.values()) {
    if (name == "debug" || name == "setup_dir_logfiles" || name == "setup_post_install" || name == "web_port" ||
        name == "open")
      continue;
    o.set(name, value);
  }
  // Only the exact value 5000 moves; any other port, e.g. 8080, is kept.
  if (o.integer("web_port") == 5000) o.set("web_port", 5100);
}

}  // namespace mv
