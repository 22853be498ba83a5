// Login of web users: one-time nonces for the login form, the SHA-256 challenge check against
// the users of the settings (WEBUSERS_LOGIN), and session tokens (issued at login, or permanent
// ones from the settings). Secrets never reach a log line. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/value.hpp"

namespace mv::web {

// Lower-case hexadecimal SHA-256 digest.
std::string sha256_hex(const std::string& text);

class WebLogin {
 public:
  static constexpr std::int64_t kExpiryMs = 900000;

  // `users`: WEBUSERS_LOGIN, a list of {"user": NAME, "pass": SHA256-HEX[, "views": [...]]};
  // `permanent_tokens`: a list of {"token": TEXT, "user": NAME}, or a mapping token -> user.
  void configure(const Value& users, const Value& permanent_tokens);

  // A fresh nonce (0..1000000, not in use), recorded with the current time.
  std::int64_t new_nonce();
  // Checks a login answer: the nonce must be known and young (it is used up either way), the
  // user known, and `pass` equal to sha256_hex(stored digest + nonce text). The user's name on
  // success. `why` receives the log line of a failure.
  std::optional<std::string> check_login(const std::string& user, const std::string& pass, const std::string& nonce,
                                         std::string* why = nullptr);
  // Takes a nonce out of the list when it is known and young (for a delegated check).
  bool consume_nonce(const std::string& nonce);

  // A new session token for the user.
  std::string new_token(const std::string& user);
  // The user of an unexpired or permanent token.
  std::optional<std::string> token_user(const std::string& token);
  // The configured view list of a user (null when none).
  Value user_views(const std::string& user) const;

  // For tests: sets the clock (epoch ms) used for issue times and ages.
  void set_clock_for_test(std::int64_t (*clock)()) { now_ = clock; }

 private:
  std::int64_t now() const;
  void drop_old_locked();

  mutable std::mutex mu_;
  Value users_ = Value(List{});
  std::vector<std::pair<std::int64_t, std::int64_t>> nonces_;  // (issue time, nonce)
  struct Token {
    std::int64_t issued;  // 0: never expires
    std::string token;
    std::string user;
  };
  std::vector<Token> tokens_;
  std::int64_t (*now_)() = nullptr;
};

}  // namespace mv::web
