// Topic filters: decide which parts of a topic dictionary pass, per receiver. The web-client
// filters decide what a browser may publish into the program (RX) and what it receives (TX).
//
// Filters are not synchronised: filter_data only reads, but changing a filter
// (reset_filter, enable_*) while another thread filters with it needs the owner's lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base_object.hpp"
#include "core/value.hpp"

namespace mv {

// Passes every topic unchanged.
class TopicDataFilter_Base : public qBaseObject {
 public:
  // `opts`: the options as a dict of option name -> value ("debug" and "verbose" are used).
  explicit TopicDataFilter_Base(const Value& opts = Value(), std::string tag = "TopicDataFilter_Base");

  // Filters a topic dictionary: "client_id" is copied when keep_client_id is set, every other
  // entry goes through filter_data_topic, and the result through fix_data. Gives nothing for
  // an empty or absent dictionary, and when no topic entry passes.
  std::optional<Value> filter_data(const Value& data) const;

  // The part of one topic's value that passes, or nothing.
  virtual std::optional<Value> filter_data_topic(std::string_view topic, const Value& value) const;
  // Final conversion of a filtered dictionary.
  virtual Value fix_data(Value data) const { return data; }

  bool keep_client_id = true;
};

// Passes topics by FILTER: null passes everything; a list of topic names passes those topics
// whole; a dict topic -> filter deep-filters each named topic (see dict_deep_filter).
class TopicDataFilter_byFilter : public TopicDataFilter_Base {
 public:
  explicit TopicDataFilter_byFilter(const Value& opts = Value(), Value filter = Value(),
                                    std::string tag = "TopicDataFilter_byFilter");

  std::optional<Value> filter_data_topic(std::string_view topic, const Value& value) const override;

  Value FILTER;
};

// Common part of the per-browser filters. BASE_FILTER is built from the options; FILTER starts
// as a copy of it and may be widened while the client is connected.
class TopicPublishFilter_WebClients : public TopicDataFilter_byFilter {
 public:
  // FILTER becomes a fresh copy of BASE_FILTER.
  void reset_filter();
  // Without a topic: the client receives every state ("state" becomes true). With a topic: the
  // state of that topic is added unless every state already passes. With modify_base_filter
  // BASE_FILTER is changed the same way.
  void enable_topic_state(std::string_view topic = {}, bool modify_base_filter = false);
  // Lets the stream subtopic of `topic` pass (see stream_subtopic) and the topic's state.
  void enable_stream_topic(std::string_view topic);

  // Widening merge: like dict_deep_update, except that a part that already passes whole
  // (true or null) is never narrowed by merging a dict into it.
  static void widen_filter(Value& filter, const Value& add);
  // The entries both directions share: "desktop" -> system, "debug" -> db, "dev" -> develop.
  static Value build_common_filter(const Value& opts);

  Value BASE_FILTER;

 protected:
  TopicPublishFilter_WebClients(const Value& opts, std::string tag);
  // The stream subtopic this direction carries: "rx" for outgoing, "tx" for incoming.
  virtual const char* stream_subtopic() const = 0;
};

// What one web client receives. Only "toast" and "alert" messages on "msgs" pass, and the
// result is made JSON-safe (fix_data_publish_to_json).
class TopicPublishFilter_WebClientsTX : public TopicPublishFilter_WebClients {
 public:
  explicit TopicPublishFilter_WebClientsTX(const Value& opts);

  std::optional<Value> filter_data_topic(std::string_view topic, const Value& value) const override;
  Value fix_data(Value data) const override;

  static Value build_base_filter(const Value& opts);

 protected:
  const char* stream_subtopic() const override;
};

// What one web client may publish into the program.
class TopicPublishFilter_WebClientsRX : public TopicPublishFilter_WebClients {
 public:
  explicit TopicPublishFilter_WebClientsRX(const Value& opts);

  static Value build_base_filter(const Value& opts);

 protected:
  const char* stream_subtopic() const override;
};

}  // namespace mv
