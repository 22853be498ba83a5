/*
 * Keeps the web login state behind one mutex: the configured users, pending (time, nonce) pairs
 * for login forms, and session or permanent tokens. A login takes a nonce from new_nonce for the
 * form, then runs check_login, or consume_nonce alone when another service judges the answer, then
 * new_token. Later requests map a token back to its user with token_user. The methods that read
 * nonces or tokens first call drop_old_locked under the lock, so old entries are removed at that
 * point and not on a timer.
 */
#include "web/web_login.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "core/clock.hpp"

namespace mv::web {

namespace {

// Takes 8 bytes from OpenSSL's generator; if no bytes come, it throws instead of returning a
// predictable value.
std::uint64_t random_u64() {
  std::uint64_t v = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) throw std::runtime_error("no random bytes");
  return v;
}

// Accepts only 1 to 18 ASCII digits, so the value stays below 10^18 and cannot overflow. Leading
// zeros pass: "0042" gives 42.
bool parse_int(const std::string& s, std::int64_t& out) {
  if (s.empty() || s.size() > 18) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

std::string sha256_hex(const std::string& text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr) != 1) throw std::runtime_error("sha256");
  std::string out;
  for (unsigned i = 0; i < len; ++i) out += fmt::format("{:02x}", md[i]);
  return out;
}

std::int64_t WebLogin::now() const { return now_ ? now_() : wall_ms(); }

// Replaces the users and the permanent tokens (issued 0) but keeps session tokens already issued.
// A user value that is not a list becomes an empty list, and then no one can log in.
void WebLogin::configure(const Value& users, const Value& permanent_tokens) {
  std::lock_guard lk(mu_);
  users_ = users.is_list() ? users : Value(List{});
  tokens_.erase(std::remove_if(tokens_.begin(), tokens_.end(), [](const Token& t) { return t.issued == 0; }),
                tokens_.end());
  if (permanent_tokens.is_list()) {
    for (const Value& t : permanent_tokens.as_list()) {
      std::string tok = t.get_string("token"), user = t.get_string("user");
      if (!tok.empty() && !user.empty()) tokens_.push_back({0, tok, user});
    }
  } else if (permanent_tokens.is_dict()) {
    for (const auto& [tok, user] : permanent_tokens.as_dict())
      if (!tok.empty() && user.is_string()) tokens_.push_back({0, tok, user.as_string()});
  }
}

// The caller must hold mu_. Permanent tokens are never dropped, because their issue time is 0.
void WebLogin::drop_old_locked() {
  const std::int64_t t = now();
  nonces_.erase(std::remove_if(nonces_.begin(), nonces_.end(), [t](const auto& n) { return t - n.first > kExpiryMs; }),
                nonces_.end());
  tokens_.erase(std::remove_if(tokens_.begin(), tokens_.end(),
                               [t](const Token& k) { return k.issued != 0 && t - k.issued > kExpiryMs; }),
                tokens_.end());
}

std::int64_t WebLogin::new_nonce() {
  std::lock_guard lk(mu_);
  drop_old_locked();
  while (true) {
    // The remainder of 1000001 gives 0..1000000. A value that is already pending is drawn again.
    auto n = static_cast<std::int64_t>(random_u64() % 1000001);
    if (std::none_of(nonces_.begin(), nonces_.end(), [n](const auto& e) { return e.second == n; })) {
      nonces_.emplace_back(now(), n);
      return n;
    }
  }
}

bool WebLogin::consume_nonce(const std::string& nonce) {
  std::int64_t n = 0;
  std::lock_guard lk(mu_);
  drop_old_locked();
  if (!parse_int(nonce, n)) return false;
  auto it = std::find_if(nonces_.begin(), nonces_.end(), [n](const auto& e) { return e.second == n; });
  if (it == nonces_.end()) return false;
  nonces_.erase(it);
  return true;
}

std::optional<std::string> WebLogin::check_login(const std::string& user, const std::string& pass,
                                                 const std::string& nonce, std::string* why) {
  auto fail = [why](const char* line) -> std::optional<std::string> {
    if (why) *why = line;
    return std::nullopt;
  };
  // The nonce is used up before the user is checked, so a failed attempt also spends it.
  if (!consume_nonce(nonce)) return fail("Login: Fail - nonce to old or unknown");
  std::string digest;
  {
    std::lock_guard lk(mu_);
    // If a name appears twice, the later entry wins. An empty user name never matches.
    for (const Value& u : users_.as_list())
      if (u.get_string("user") == user && !user.empty()) digest = u.get_string("pass");
  }
  if (digest.empty()) return fail("Login: Fail - Unknown User");
  std::int64_t n = 0;
  // This cannot fail, because consume_nonce already parsed the nonce. The hash uses the number's
  // own text: nonce "0042" is hashed as digest + "42".
  parse_int(nonce, n);
  const std::string expected = sha256_hex(digest + std::to_string(n));
  // The length is checked first so CRYPTO_memcmp never reads past a shorter answer; the compare
  // takes the same time wherever the bytes differ.
  if (pass.size() != expected.size() || CRYPTO_memcmp(pass.data(), expected.data(), expected.size()) != 0)
    return fail("Login: Fail - Incorrect Password");
  if (why) *why = "Login: Passed";
  return user;
}

std::string WebLogin::new_token(const std::string& user) {
  // 64 hex characters, hashed from the decimal text of a random 64-bit number.
  std::string token = sha256_hex(std::to_string(random_u64()));
  std::lock_guard lk(mu_);
  drop_old_locked();
  tokens_.push_back({now(), token, user});
  return token;
}

std::optional<std::string> WebLogin::token_user(const std::string& token) {
  if (token.empty()) return std::nullopt;
  std::lock_guard lk(mu_);
  drop_old_locked();
  for (const Token& t : tokens_)
    if (t.token.size() == token.size() && CRYPTO_memcmp(t.token.data(), token.data(), token.size()) == 0) return t.user;
  return std::nullopt;
}

Value WebLogin::user_views(const std::string& user) const {
  std::lock_guard lk(mu_);
  for (const Value& u : users_.as_list())
    if (u.get_string("user") == user)
      if (const Value* v = u.get("views")) return *v;
  return Value();
}

}  // namespace mv::web
