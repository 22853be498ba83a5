/*
 * Pins the shared topic vocabulary. Each constant list must have a fixed size with no repeated
 * entry, and a set of named constants must hold exactly the text written beside them. Changing a
 * list's length or a constant's text fails here, so the expected numbers have to change together
 * with the lists.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/topic_vocabulary.hpp"

using namespace mv;

namespace {

// Counts distinct entries by loading them into a set; the result equals the array size only when
// no entry repeats.
template <std::size_t N> std::size_t distinct(const std::array<std::string_view, N>& a) {
  return std::set<std::string_view>(a.begin(), a.end()).size();
}

}  // namespace

TEST(TopicVocabulary, ListsHaveTheirSizesAndNoDuplicates) {
  // Each row carries both the size and the distinct count, so one expected number checks length
  // and uniqueness at once.
  struct Case {
    const char* name;
    std::size_t size, distinct, want;
  } cases[] = {
      {"topics", VOCAB_TOPICS.size(), distinct(VOCAB_TOPICS), 65},
      {"subtopics", VOCAB_SUBTOPICS.size(), distinct(VOCAB_SUBTOPICS), 37},
      {"keys", VOCAB_KEYS.size(), distinct(VOCAB_KEYS), 260},
      {"commands", VOCAB_COMMANDS.size(), distinct(VOCAB_COMMANDS), 147},
      {"states", VOCAB_STATES.size(), distinct(VOCAB_STATES), 25},
      {"results", VOCAB_RESULTS.size(), distinct(VOCAB_RESULTS), 9},
      {"events", VOCAB_EVENTS.size(), distinct(VOCAB_EVENTS), 9},
      {"file types", VOCAB_FILE_TYPES.size(), distinct(VOCAB_FILE_TYPES), 8},
      {"message types", VOCAB_MSG_TYPES.size(), distinct(VOCAB_MSG_TYPES), 6},
      {"roles", VOCAB_ROLES.size(), distinct(VOCAB_ROLES), 6},
      {"sync types", VOCAB_SYNC_TYPES.size(), distinct(VOCAB_SYNC_TYPES), 3},
      {"data functions", VOCAB_DATA_FUNCS.size(), distinct(VOCAB_DATA_FUNCS), 13},
  };
  for (const auto& c : cases) {
    // The streamed name labels which list failed.
    EXPECT_EQ(c.size, c.want) << c.name;
    EXPECT_EQ(c.distinct, c.want) << c.name;
  }
}

// Covers constants whose text differs from the spelling of their name, plus texts that are shared
// by a topic, a subtopic and a key.
TEST(TopicVocabulary, NamesThatDifferFromTheirValues) {
  struct Case {
    std::string_view constant, value;
  } cases[] = {
      {TOPIC_DATABASE, "db"},
      {TOPIC_DATABASE_DATA, "db_data"},
      {TOPIC_DATABASE_STATUS, "db_status"},
      {TOPIC_LOGGING, "log"},
      {TOPIC_SERIAL, "ser"},
      {TOPIC_SERIAL2, "ser2"},
      {SUBTOPIC_IO_DC_POWER, "dc_power"},
      {SUBTOPIC_TB_MODE, "testbench_mode"},
      {KEY_CAPACITY_mAh, "capacity_mAh"},
      {KEY_CUTOFF_VOLTAGE, "cutoffvoltage"},
      {KEY_ITERATIONS, "iteration"},
      {KEY_LENGTH, "len"},
      {KEY_NUMBER, "num"},
      {KEY_SEQUENCE_NUMBER, "seq_num"},
      {KEY_SER_DTR, "dtr"},
      {KEY_SER_RTS, "rts"},
      {CMD_LIST_DATA_STRUCTURE, "list_logfile_data"},
      {CMD_LIST_DATESTRINGS, "list_datestring"},
      {CMD_LOAD_DATA_DATABASE, "load_data_db"},
      {CMD_LOGGING_START, "log_start"},
      {CMD_LOGGING_STOP, "log_stop"},
      {CMD_RQST_FILE_DETAILS, "rqst_file_info"},
      {CMD_RQST_NEW_DEVICE_ID, "request_new_device_id"},
      {DATA_FUNC_TRACE_DERIVATIVE, "trace_derive"},
      // The same text at several levels.
      {TOPIC_STATE, "state"},
      {SUBTOPIC_STATE, "state"},
      {KEY_STATE, "state"},
      {SUBTOPIC_RESULT, "result"},
      {KEY_RESULT, "result"},
      {SUBTOPIC_CMD, "cmd"},
      {KEY_CMD, "cmd"},
      {SUBTOPIC_EVENT, "event"},
      {KEY_EVENT, "event"},
      {KEY_PARAM_CMD, "param_cmd"},
      {KEY_LOAD_EVENT, "load_event"},
      {KEY_FILE_TYPE, "file_type"},
      {KEY_SAMPLE_MODE, "sample_mode"},
  };
  // string_view equality compares contents, so equal text at different addresses still passes.
  for (const auto& c : cases) EXPECT_EQ(c.constant, c.value);
}
