/*
 * Filters topic dictionaries per receiver. filter_data hands each topic entry to the virtual
 * filter_data_topic and the surviving dictionary to fix_data. TopicDataFilter_byFilter decides by
 * FILTER, its value kind choosing the rule. Each web-client direction builds BASE_FILTER from
 * options in its constructor through widening merges, then copies it into FILTER; the enable_*
 * methods later widen FILTER, and optionally BASE_FILTER, while a client is connected.
 */
#include "core/publish_filters.hpp"

#include <utility>

#include "core/dict_helpers.hpp"
#include "core/publish_json.hpp"
#include "core/topic_vocabulary.hpp"

namespace mv {

namespace {

// A filter part that is null or true passes its whole value, and widen_filter never narrows such a
// part.
bool passes_whole(const Value& f) { return f.is_null() || (f.is_bool() && f.as_bool()); }

// A missing option counts as false.
bool opt(const Value& opts, std::string_view name) { return opts.get_bool(name, false); }

// Building steps of the web-client filters, each a widening merge.
void add_state(Value& f, std::string_view topic) {
  // Adds the path state -> SUBTOPIC_STATE -> topic, set to true.
  Value add = Dict{{TOPIC_STATE, Dict{{SUBTOPIC_STATE, Dict{{std::string(topic), true}}}}}};
  TopicPublishFilter_WebClients::widen_filter(f, add);
}
void add_complete(Value& f, std::string_view topic) {
  // The whole topic passes, and also its entry under the state topic.
  TopicPublishFilter_WebClients::widen_filter(f, Dict{{std::string(topic), true}});
  add_state(f, topic);
}
void add_subtopic(Value& f, std::string_view topic, std::string_view subtopic) {
  TopicPublishFilter_WebClients::widen_filter(f, Dict{{std::string(topic), Dict{{std::string(subtopic), true}}}});
}
void add_results(Value& f, std::string_view topic) { add_subtopic(f, topic, SUBTOPIC_RESULT); }
void add_cmd(Value& f, std::string_view topic) { add_subtopic(f, topic, SUBTOPIC_CMD); }

// "state" already passes whole in this filter.
bool all_states_pass(const Value& f) {
  // Only a plain true counts; a dict of per-topic states under "state" does not.
  const Value* s = f.get(TOPIC_STATE);
  return s && s->is_bool() && s->as_bool();
}

}  // namespace

// ---- TopicDataFilter_Base ----

TopicDataFilter_Base::TopicDataFilter_Base(const Value& opts, std::string tag) : qBaseObject(std::move(tag)) {
  setLogLevel(opt(opts, "debug"), opt(opts, "verbose"));
}

std::optional<Value> TopicDataFilter_Base::filter_data(const Value& data) const {
  // Anything but a non-empty dict gives nothing.
  if (!data.is_dict() || data.as_dict().empty()) return std::nullopt;
  Dict out;
  bool any_topic = false;
  for (const auto& [key, value] : data.as_dict()) {
    // The client id is handled apart so it never counts as a topic; a dictionary holding only the
    // client id gives nothing.
    if (key == KEY_CLIENT_ID) {
      if (keep_client_id) out.set(key, value);
      continue;
    }
    if (auto v = filter_data_topic(key, value)) {
      out.set(key, std::move(*v));
      any_topic = true;
    }
  }
  // fix_data therefore only ever sees dictionaries with at least one topic.
  if (!any_topic) return std::nullopt;
  return fix_data(Value(std::move(out)));
}

std::optional<Value> TopicDataFilter_Base::filter_data_topic(std::string_view, const Value& value) const {
  return value;
}

// ---- TopicDataFilter_byFilter ----

TopicDataFilter_byFilter::TopicDataFilter_byFilter(const Value& opts, Value filter, std::string tag)
    : TopicDataFilter_Base(opts, std::move(tag)), FILTER(std::move(filter)) {}

std::optional<Value> TopicDataFilter_byFilter::filter_data_topic(std::string_view topic, const Value& value) const {
  switch (FILTER.kind()) {
    case Value::Kind::Null: return value;
    case Value::Kind::Bool:
      if (FILTER.as_bool()) return value;
      return std::nullopt;
    // A list passes a topic whose name appears as a string in it; non-string entries are ignored.
    case Value::Kind::List:
      for (const Value& t : FILTER.as_list())
        if (t.is_string() && t.as_string() == topic) return value;
      return std::nullopt;
    case Value::Kind::Dict: {
      // With a dict, topics it does not name are dropped, and a named topic is deep-filtered by
      // its own sub-filter.
      const Value* f = FILTER.as_dict().find(topic);
      if (!f) return std::nullopt;
      return dict_deep_filter(value, *f);
    }
    // Other kinds of FILTER, such as numbers or strings, pass nothing.
    default: return std::nullopt;
  }
}

// ---- TopicPublishFilter_WebClients ----

TopicPublishFilter_WebClients::TopicPublishFilter_WebClients(const Value& opts, std::string tag)
    : TopicDataFilter_byFilter(opts, Value(), std::move(tag)) {}

// A copy, so later widening of FILTER leaves BASE_FILTER unchanged.
void TopicPublishFilter_WebClients::reset_filter() { FILTER = BASE_FILTER; }

void TopicPublishFilter_WebClients::enable_topic_state(std::string_view topic, bool modify_base_filter) {
  auto apply = [&](Value& f) {
    // Without a topic, "state" is set to true, replacing any per-topic state entries.
    if (topic.empty()) {
      if (!f.is_dict()) f = Dict{};
      f.as_dict().set(TOPIC_STATE, true);
    } else if (!all_states_pass(f)) {
      add_state(f, topic);
    }
  };
  apply(FILTER);
  if (modify_base_filter) apply(BASE_FILTER);
}

void TopicPublishFilter_WebClients::enable_stream_topic(std::string_view topic) {
  // The subtopic depends on the direction: SUBTOPIC_RX for the TX filter, SUBTOPIC_TX for the RX
  // filter.
  add_subtopic(FILTER, topic, stream_subtopic());
  if (!all_states_pass(FILTER)) add_state(FILTER, topic);
}

void TopicPublishFilter_WebClients::widen_filter(Value& filter, const Value& add) {
  // A non-dict addition is ignored, and a filter that already passes whole stays as it is.
  if (!add.is_dict() || passes_whole(filter)) return;
  // ["a","b"] becomes {"a": true, "b": true}; merging {"a": {"x": true}} then keeps "a" true.
  if (filter.is_list()) {
    // A list of keys is the dict {key: true, ...}.
    Dict as_dict;
    for (const Value& k : filter.as_list())
      if (k.is_string()) as_dict.set(k.as_string(), true);
    filter = std::move(as_dict);
  } else if (!filter.is_dict()) {
    filter = Dict{};
  }
  Dict& d = filter.as_dict();
  for (const auto& [key, value] : add.as_dict()) {
    Value* slot = d.find(key);
    // A non-dict value overwrites the entry, a dict merges recursively into an existing entry, and
    // a dict for a new key is copied in. So {"a": {"x": true}} plus {"a": {"y": true}} gives {"a":
    // {"x": true, "y": true}}.
    if (!value.is_dict()) {  // NOLINT(bugprone-branch-clone): the three cases of the rule, in order
      d.set(key, value);
    } else if (slot) {
      widen_filter(*slot, value);
    } else {
      d.set(key, value);
    }
  }
}

Value TopicPublishFilter_WebClients::build_common_filter(const Value& opts) {
  // An empty dict passes nothing until options add topics.
  Value f = Dict{};
  if (opt(opts, "desktop")) widen_filter(f, Dict{{TOPIC_SYSTEM, true}});
  if (opt(opts, "debug")) widen_filter(f, Dict{{TOPIC_DATABASE, true}});
  if (opt(opts, "dev")) widen_filter(f, Dict{{TOPIC_DEVELOP, true}});
  return f;
}

// ---- TopicPublishFilter_WebClientsTX ----

TopicPublishFilter_WebClientsTX::TopicPublishFilter_WebClientsTX(const Value& opts)
    : TopicPublishFilter_WebClients(opts, "TopicPublishFilter_WebClientsTX") {
  // The base constructor left FILTER null, which passes everything, so reset_filter must follow to
  // copy in the built filter.
  BASE_FILTER = build_base_filter(opts);
  reset_filter();
}

Value TopicPublishFilter_WebClientsTX::build_base_filter(const Value& opts) {
  Value f = build_common_filter(opts);
  widen_filter(f, Dict{{TOPIC_MSGS, true}});
  if (opt(opts, "files")) {
    // The result subtopics of the four log topics pass, then logfiles and logfile pass whole.
    for (const char* t : {TOPIC_LOGFILES, TOPIC_LOGFILE, TOPIC_LOGDATA, TOPIC_LOGDATA_MULTI}) add_results(f, t);
    add_complete(f, TOPIC_LOGFILES);
    add_complete(f, TOPIC_LOGFILE);
  }
  if (opt(opts, "ws_server")) add_results(f, TOPIC_WS_SERVER);
  for (const char* name : {"ws_client", "ser", "ble_client", "can"}) {
    // Option names equal their topic names.
    if (!opt(opts, name)) continue;
    add_results(f, name);
    add_state(f, name);
  }
  // CAN clients also receive the incoming-frame subtopic.
  if (opt(opts, "can")) add_subtopic(f, TOPIC_CAN, SUBTOPIC_RX);
  if (opt(opts, "db"))
    for (const char* t : {TOPIC_DATABASE_STATUS, TOPIC_DATABASE_DATA, TOPIC_TRACKS}) add_results(f, t);
  if (opt(opts, "desktop"))
    for (const char* t : {TOPIC_SYSTEM, TOPIC_STREAMS, TOPIC_DEVICES, TOPIC_FILES}) add_complete(f, t);
  if (opt(opts, "firmware")) add_complete(f, TOPIC_FIRMWARE);
  if (opt(opts, "dev"))
    for (const char* t : {TOPIC_DEVELOP, TOPIC_DEV1, TOPIC_DEV2, TOPIC_DEV3}) add_complete(f, t);
  if (opt(opts, "ppk2")) add_state(f, TOPIC_PPK2);
  // Set last and directly, so it replaces any per-topic state entries added above.
  if (opt(opts, "debug")) f.as_dict().set(TOPIC_STATE, true);
  return f;
}

std::optional<Value> TopicPublishFilter_WebClientsTX::filter_data_topic(std::string_view topic,
                                                                        const Value& value) const {
  // Only toast and alert messages pass; those still go through FILTER below.
  if (topic == TOPIC_MSGS) {
    const Value* type = value.get(KEY_TYPE);
    if (!type || !type->is_string() || (type->as_string() != MSG_TYPE_TOAST && type->as_string() != MSG_TYPE_ALERT))
      return std::nullopt;
  }
  return TopicDataFilter_byFilter::filter_data_topic(topic, value);
}

Value TopicPublishFilter_WebClientsTX::fix_data(Value data) const {
  // Conversion runs after filtering, so only the parts that passed are encoded.
  fix_data_publish_to_json_inplace(data);
  return data;
}

const char* TopicPublishFilter_WebClientsTX::stream_subtopic() const { return SUBTOPIC_RX; }

// ---- TopicPublishFilter_WebClientsRX ----

TopicPublishFilter_WebClientsRX::TopicPublishFilter_WebClientsRX(const Value& opts)
    : TopicPublishFilter_WebClients(opts, "TopicPublishFilter_WebClientsRX") {
  BASE_FILTER = build_base_filter(opts);
  reset_filter();
}

Value TopicPublishFilter_WebClientsRX::build_base_filter(const Value& opts) {
  Value f = build_common_filter(opts);
  // Every client may send commands on state and web and use the web client subtopic, whatever the
  // options.
  add_cmd(f, TOPIC_STATE);
  add_cmd(f, TOPIC_WEB);
  add_subtopic(f, TOPIC_WEB, SUBTOPIC_CLIENT);
  if (opt(opts, "files"))
    for (const char* t : {TOPIC_LOGFILES, TOPIC_LOGFILE, TOPIC_LOGDATA, TOPIC_LOGDATA_MULTI}) add_cmd(f, t);
  for (const char* name : {"ser", "ble_client", "ws_server", "ws_client", "can"})
    if (opt(opts, name)) add_cmd(f, name);  // option names equal their topic names
  // CAN clients may also publish frames to send.
  if (opt(opts, "can")) add_subtopic(f, TOPIC_CAN, SUBTOPIC_TX);
  if (opt(opts, "db"))
    for (const char* t : {TOPIC_DATABASE_STATUS, TOPIC_DATABASE_DATA, TOPIC_TRACKS}) add_cmd(f, t);
  if (opt(opts, "desktop")) {
    for (const char* t : {TOPIC_SYSTEM, TOPIC_STREAMS, TOPIC_DEVICES, TOPIC_FILES}) add_complete(f, t);
    // The desktop option also accepts desktop commands.
    add_cmd(f, TOPIC_DESKTOP);
  }
  if (opt(opts, "firmware")) add_complete(f, TOPIC_FIRMWARE);
  if (opt(opts, "dev"))
    for (const char* t : {TOPIC_DEVELOP, TOPIC_DEV1, TOPIC_DEV2, TOPIC_DEV3}) add_complete(f, t);
  if (opt(opts, "ppk2")) add_state(f, TOPIC_PPK2);
  return f;
}

const char* TopicPublishFilter_WebClientsRX::stream_subtopic() const { return SUBTOPIC_TX; }

}  // namespace mv
