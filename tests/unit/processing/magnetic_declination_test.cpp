/*
 * Checks the compass declination lookup: with no service host configured it comes from an offline
 * model, with a host it is fetched over HTTP and parsed from XML, and any failure of the service
 * gives 0. URL building and answer parsing are also tested directly, as functions without I/O.
 * OneShotServer answers one loopback connection on a background thread. HostSetting writes the
 * host into the shared configuration for one scope. Each service test declares the server before
 * the setting, so the host is cleared before the server thread is stopped and joined.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "core/config.hpp"
#include "processing/geomag_service.hpp"
#include "processing/magnetic_declination.hpp"

namespace mv::processing {
namespace {

// NaN stands for a coordinate that neither the model nor the service URL can use.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A one-connection HTTP server on a port the kernel picks: reads the request head, remembers
// its first line and sends the canned answer (or, with answer empty, holds the connection open
// without answering until the test ends).
class OneShotServer {
 public:
  // sin_port stays 0 from the value-initialisation, so bind takes a port the kernel picks and
  // getsockname reads it back; any failing step throws before the thread starts.
  explicit OneShotServer(std::string answer) : answer_(std::move(answer)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("test server set-up failed");
    port_ = ntohs(addr.sin_port);
    // The thread starts only after port_ is known, so host() is usable right after construction.
    thread_ = std::thread([this] { serve(); });
  }
  // stop_ ends both the 50 ms poll loop and the hold loop for an empty answer; the join comes
  // before close so the thread never uses a closed descriptor.
  ~OneShotServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string host() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Joining makes request_line_ complete before it is read, so a client must already have
  // connected. The empty thread that replaces it keeps the destructor's join valid.
  std::string request_line() {
    thread_.join();
    thread_ = std::thread([] {});
    return request_line_;
  }

 private:
  void serve() {
    pollfd p{fd_, POLLIN, 0};
    // Polling with a time-out instead of a blocking accept lets the destructor stop a server that
    // no client reached.
    while (!stop_ && ::poll(&p, 1, 50) == 0) {
    }
    if (stop_) return;
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    std::string head;
    char buf[4096];
    // Reads until the blank line that ends the head; a peer close or error stops early, and
    // without any CRLF the whole head becomes the request line.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<std::size_t>(n));
    }
    request_line_ = head.substr(0, head.find("\r\n"));
    // An empty answer keeps the connection open and silent so the client runs into its time-out.
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE.
    if (answer_.empty()) {
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      ::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    }
    ::close(c);
  }

  std::string answer_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::string request_line_;
  std::thread thread_;
};

// Content-Length is the body size, so the client can read exactly the body.
std::string http_answer(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The two field-value elements carry different declinations, so a parser that takes the second one
// fails; the spaces around 3.1234 must be accepted.
const std::string kGoodXml =
    "<?xml version=\"1.0\"?>\n<maggridresult><result>"
    "<field-value><latitude units=\"Deg\">47.3769</latitude>"
    "<declination units=\"Deg\"> 3.1234 </declination></field-value>"
    "<field-value><declination units=\"Deg\">9.9</declination></field-value>"
    "</result></maggridresult>";

// A port nobody listens on: bound once by us, then released.
int unused_port() {
  // Closing releases the kernel-picked port, so connecting to it is expected to be refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

struct HostSetting {
  // Setting the host empty again on destruction keeps later tests on the offline model.
  explicit HostSetting(const std::string& host) { CONFIG().update(Dict{{"GEOMAG_SERVICE_HOST", host}}); }
  ~HostSetting() { CONFIG().update(Dict{{"GEOMAG_SERVICE_HOST", ""}}); }
};

TEST(CompassDeclination, OfflineModelWithoutHost) {
  // Reference: an independent WMM2020 implementation at 2022-03-12.
  struct Case {
    double lat, lon, alt, want;
  };
  for (const Case& c :
       {Case{47.3769, 8.5417, 0, 3.1069}, Case{37.77, -122.42, 0, 13.2069}, Case{-33.87, 151.21, 0, 12.7280},
        Case{45.0, -75.0, 0, -13.1417}, Case{47.3769, 8.5417, 2000, 3.1026}})
    EXPECT_NEAR(get_compass_declination(c.lat, c.lon, c.alt), c.want, 0.001) << c.lat << "," << c.lon;
  // Positions the model cannot place give 0, the neutral declination.
  EXPECT_EQ(get_compass_declination(kNan, 8.0), 0.0);
  EXPECT_EQ(get_compass_declination(47.0, kNan), 0.0);
  // A latitude beyond 90 degrees is outside the model and gives 0 like NaN.
  EXPECT_EQ(get_compass_declination(91.0, 8.0), 0.0);
}

TEST(CompassDeclination, ServiceAddressOnlyFromAPlainHost) {
  const std::string path =
      "/web_service/GMModels/wmm/2020/?latitude=47.376900&longitude=-8.541700&altitude=512.5&date=2022-03-12"
      "&format=xml";
  struct Case {
    const char* host;
    std::string want;  // empty: refused
  };
  // Accepted hosts get a lowercase scheme, https when none is given, and no trailing slash or
  // surrounding spaces. Paths, queries, credentials, ports outside 1–65535 or with non-digits, a
  // leading dash, other schemes, spaces and an unclosed bracket are refused.
  const Case cases[] = {
      {"geomag.example.org", "https://geomag.example.org" + path},
      {"HTTP://127.0.0.1:8080/", "http://127.0.0.1:8080" + path},
      {" https://[::1]:443 ", "https://[::1]:443" + path},
      {"", ""},
      {"http://", ""},
      {"host/evil?x=", ""},
      {"user:pw@host", ""},
      {"host:0", ""},
      {"host:70000", ""},
      {"host:80x", ""},
      {"-host", ""},
      {"ftp://host", ""},
      {"file:///etc/passwd", ""},
      {"host name", ""},
      {"[::1", ""},
  };
  // Latitude and longitude are written with six decimals and the altitude with one.
  for (const Case& c : cases) EXPECT_EQ(geomag_service_url(c.host, 47.3769, -8.5417, 512.5), c.want) << c.host;
  // A non-finite coordinate or altitude gives no URL at all.
  EXPECT_EQ(geomag_service_url("host", kNan, 0, 0), "");
  EXPECT_EQ(geomag_service_url("host", 0, 0, std::numeric_limits<double>::infinity()), "");
}

TEST(CompassDeclination, AnswerParsing) {
  EXPECT_EQ(geomag_service_parse_declination(kGoodXml), 3.1234) << "first field-value wins";
  struct Case {
    const char* what;
    std::string xml;
  };
  const Case bad[] = {
      {"not XML", "<field-value><declination>3.1</declination>"},
      {"empty", ""},
      {"no field-value", "<r><declination>3.1</declination></r>"},
      {"no declination", "<r><field-value><inclination>60</inclination></field-value></r>"},
      {"declination not in the first field-value",
       "<r><field-value/><field-value><declination>3.1</declination></field-value></r>"},
      {"text", "<r><field-value><declination>east</declination></field-value></r>"},
      {"trailing junk", "<r><field-value><declination>3.1 deg</declination></field-value></r>"},
      {"out of range", "<r><field-value><declination>181</declination></field-value></r>"},
      {"nan", "<r><field-value><declination>nan</declination></field-value></r>"},
      {"entity from a DTD is not expanded",
       "<!DOCTYPE r [<!ENTITY d \"3.1\">]><r><field-value><declination>&d;</declination></field-value></r>"},
  };
  for (const Case& c : bad) EXPECT_FALSE(geomag_service_parse_declination(c.xml).has_value()) << c.what;
  EXPECT_EQ(geomag_service_parse_declination("<field-value><declination>-12.5</declination></field-value>"), -12.5);
}

TEST(CompassDeclination, ServiceAnswersAndSendsTheQuery) {
  OneShotServer server(http_answer("200 OK", kGoodXml));
  HostSetting setting(server.host());
  EXPECT_DOUBLE_EQ(get_compass_declination(47.3769, 8.5417), 3.1234);
  // Without an altitude argument the query carries 0.0; this check must follow the lookup, because
  // request_line() joins the server thread.
  EXPECT_EQ(server.request_line(),
            "GET /web_service/GMModels/wmm/2020/?latitude=47.376900&longitude=8.541700&altitude=0.0"
            "&date=2022-03-12&format=xml HTTP/1.1");
}

TEST(CompassDeclination, ServiceFailuresGiveZero) {
  struct Case {
    const char* what;
    std::string answer;
  };
  const Case cases[] = {
      {"malformed XML", http_answer("200 OK", "<maggridresult><field-value><declination>3.1")},
      {"HTTP error with a valid body", http_answer("500 Internal Server Error", kGoodXml)},
      {"redirect is not followed", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n"},
      {"not HTTP", "hello\r\n\r\n"},
  };
  // Each case gets its own server and setting, destroyed at the end of the iteration.
  for (const Case& c : cases) {
    OneShotServer server(c.answer);
    HostSetting setting(server.host());
    EXPECT_EQ(get_compass_declination(47.3769, 8.5417), 0.0) << c.what;
  }
  {
    HostSetting setting("http://127.0.0.1:" + std::to_string(unused_port()));
    EXPECT_EQ(get_compass_declination(47.3769, 8.5417), 0.0) << "refused connection";
  }
  {
    HostSetting setting("http://bad host");
    EXPECT_EQ(get_compass_declination(47.3769, 8.5417), 0.0) << "unusable host setting";
  }
  // A server that accepts and never answers ends at the time-out.
  OneShotServer silent("");
  // The lookup returns no value once the time-out given as its last argument expires; the
  // destructor then ends the server's hold loop.
  EXPECT_FALSE(geomag_service_query(silent.host(), 47.0, 8.0, 0.0, 300).has_value());
}

}  // namespace
}  // namespace mv::processing
