/*
 * Builds the request address for the online geomagnetic-model service, fetches its XML answer over
 * libcurl and reads the declination out of it. geomag_service_query drives the other two public
 * functions: geomag_service_url checks and normalises the host setting through the anonymous
 * helpers. The transfer collects the body through collect_answer into a string capped at
 * kMaxAnswerBytes, and geomag_service_parse_declination turns that string into a number. In
 * geomag_service_query every failure, from a refused host to a missing element, ends as an empty
 * optional with one warning in the log.
 */
#include "processing/geomag_service.hpp"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <exception>
#include <memory>

#include "core/syslog.hpp"
#include "processing/libcurl_api.hpp"

namespace mv::processing {

namespace {

// Cap on the answer body. libcurl's size limit checks an announced size, and collect_answer checks
// the body while it arrives.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? char(s[i] - 'A' + 'a') : s[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

bool is_host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// "name", "1.2.3.4" or "[v6:addr]", then an optional ":port" (1 ... 65535).
bool valid_authority(std::string_view a) {
  std::size_t pos = 0;
  // Bracketed form: only hex digits, ':' and '.' may stand between the brackets, and "[]" or an
  // unclosed "[" is refused. POS then points past ']', where an optional port may follow.
  if (!a.empty() && a.front() == '[') {
    const std::size_t close = a.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : a.substr(1, close - 1))
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
        return false;
    pos = close + 1;
  } else {
    while (pos < a.size() && is_host_char(a[pos])) ++pos;
    // The name ends at the first character that is not a letter, digit, '.' or '-'. An empty name,
    // or one starting with '-' or '.', is refused.
    if (pos == 0 || a.front() == '-' || a.front() == '.') return false;
  }
  if (pos == a.size()) return true;
  // What remains must be ':' and one to five characters, which keeps from_chars to five digits at
  // most. "host:8080" gives port 8080; "host:0", "host:99999", "host:" and "host/path" are
  // refused.
  if (a[pos] != ':' || pos + 1 == a.size() || a.size() - pos - 1 > 5) return false;
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(a.data() + pos + 1, a.data() + a.size(), port);
  return ec == std::errc() && end == a.data() + a.size() && port >= 1 && port <= 65535;
}

void append_number(std::string& out, double v, int decimals) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  out.append(buf, res.ptr);
}

std::string_view trim(std::string_view s) {
  const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

// libcurl write callback: returning anything but SIZE*COUNT makes libcurl abort with a write
// error, which curl_easy_perform then reports.
size_t collect_answer(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  const size_t n = size * count;
  if (out->size() + n > kMaxAnswerBytes) return 0;  // aborts the transfer
  out->append(data, n);
  return n;
}

}  // namespace

std::string geomag_service_url(std::string_view host, double lat, double lon, double alt) {
  if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(alt)) return {};
  // Altitudes beyond the model's shell are nonsense; the bound also keeps the number short.
  if (std::abs(alt) > 1e7) return {};
  host = trim(host);
  std::string scheme = "https";
  if (starts_with_nocase(host, "https://")) {
    host.remove_prefix(8);
  } else if (starts_with_nocase(host, "http://")) {
    scheme = "http";
    host.remove_prefix(7);
  }
  if (!host.empty() && host.back() == '/') host.remove_suffix(1);
  if (!valid_authority(host)) return {};
  std::string url = scheme + "://" + std::string(host) + "/web_service/GMModels/wmm/2020/?latitude=";
  append_number(url, lat, 6);
  url += "&longitude=";
  append_number(url, lon, 6);
  url += "&altitude=";
  append_number(url, alt, 1);
  url += "&date=";
  url += GEOMAG_SERVICE_DATE;
  url += "&format=xml";
  return url;
}

std::optional<double> geomag_service_parse_declination(std::string_view xml) {
  pugi::xml_document doc;
  // Default parsing: no DOCTYPE processing, only the five predefined entities.
  if (!doc.load_buffer(xml.data(), xml.size())) return std::nullopt;
  // find_node searches depth-first from the document root, so the first "field-value" in document
  // order is used, however deeply it is nested.
  const pugi::xml_node field =
      doc.find_node([](const pugi::xml_node& n) { return std::string_view(n.name()) == "field-value"; });
  if (!field) return std::nullopt;
  const pugi::xml_node decl = field.child("declination");
  if (!decl) return std::nullopt;
  const std::string_view text = trim(decl.text().get());
  double v = 0.0;
  const char* first = text.data();
  // from_chars accepts no leading '+', so one is skipped here. " +3.25\n" trims to "+3.25" and
  // parses to 3.25; the whole text must be consumed, so "3.25 deg" is refused.
  if (!text.empty() && text.front() == '+') ++first;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || std::abs(v) > 180.0)
    return std::nullopt;
  return v;
}

std::optional<double> geomag_service_query(std::string_view host, double lat, double lon, double alt, long timeout_ms) {
  const std::string url = geomag_service_url(host, lat, lon, alt);
  if (url.empty()) {
    LogW("Declination service: the host setting or the position is not usable");
    return std::nullopt;
  }
  try {
    const LibcurlApi& curl = libcurl();
    // curl_easy_cleanup releases the handle on every exit, including the throws below, which all
    // land in the catch at the end.
    std::unique_ptr<CURL, decltype(curl.curl_easy_cleanup)> h(curl.curl_easy_init(), curl.curl_easy_cleanup);
    if (!h) throw std::runtime_error("no HTTP handle");
    std::string answer;
    char error[CURL_ERROR_SIZE] = "";
    const auto set = [&](CURLoption opt, auto value) {
      if (curl.curl_easy_setopt(h.get(), opt, value) != CURLE_OK)
        throw std::runtime_error("HTTP option " + std::to_string(static_cast<int>(opt)) + " refused");
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TIMEOUT_MS, timeout_ms);
    set(CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    set(CURLOPT_FAILONERROR, 1L);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
    set(CURLOPT_USERAGENT, "Morvane LogData");
    set(CURLOPT_ERRORBUFFER, error);
    set(CURLOPT_WRITEFUNCTION, &collect_answer);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&answer));
    // Only http and https are allowed and redirects are not followed, so a 3xx answer ends as "no
    // declination". Statuses of 400 and above fail the transfer, and TIMEOUT_MS bounds both the
    // connect and the whole request.
    const CURLcode rc = curl.curl_easy_perform(h.get());
    // The error buffer is preferred when libcurl filled it; otherwise the generic text for the
    // code is used.
    if (rc != CURLE_OK)
      throw std::runtime_error(error[0] ? std::string(error) : std::string(curl.curl_easy_strerror(rc)));
    const std::optional<double> decl = geomag_service_parse_declination(answer);
    if (!decl) throw std::runtime_error("the answer holds no declination");
    return decl;
  } catch (const std::exception& e) {
    LogW(std::string("Declination service: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace mv::processing
