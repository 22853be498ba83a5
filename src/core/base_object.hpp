// qBaseObject: a tagged object whose log lines start with "[tag] ".
#pragma once

#include <string>
#include <string_view>

#include "core/syslog.hpp"

namespace mv {

// Every line goes through Log with this object's color and its tag, which is fixed at
// construction: tag "gps" turns "ready" into "[gps] ready".
class qBaseObject {
 public:
  explicit qBaseObject(std::string tag = "qBaseObject", const char* color = CONSOLE_COLOR_RESET)
      : tag_(std::move(tag)), color_(color) {}
  virtual ~qBaseObject() = default;

  void setLogLevel(bool debug, bool verbose) {
    enable_debug = debug;
    enable_verbose = verbose;
  }
  const std::string& get_tag() const { return tag_; }
  void log(std::string_view s) const { Log("[" + tag_ + "] " + std::string(s), color_); }
  void logd(std::string_view s) const {
    if (enable_debug) log(s);
  }
  void logv(std::string_view s) const {
    if (enable_verbose) log(s);
  }

  // These public flags are read at each logd or logv call, and setLogLevel sets both together;
  // both start off, so by default only log() prints.
  bool enable_debug = false;
  bool enable_verbose = false;

 protected:
  std::string tag_;
  const char* color_;
};

}  // namespace mv
