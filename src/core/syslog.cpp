#include "core/syslog.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/unique_fd.hpp"

namespace mv {

namespace {
constexpr const char* kPattern = "%H:%M:%S.%e: %v";
// Pending output is written at the latest after this long (background flusher) ...
constexpr auto kFlushInterval = std::chrono::milliseconds(100);
// ... or once this much is pending.
constexpr std::size_t kMaxPending = std::size_t{64} * 1024;

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // nothing sensible to do when the log cannot be written
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Tells the flusher that a line waits in a sink's memory, so it sleeps while nothing does.
struct FlushSignal {
  std::mutex mu;
  std::condition_variable cv;
  std::atomic<bool> pending{false};

  // Called by a sink after it buffered a line; costs one load when the flusher already knows.
  void mark() {
    if (pending.load(std::memory_order_relaxed)) return;
    {
      std::lock_guard lk(mu);
      pending = true;
    }
    cv.notify_one();
  }
  // Blocks until a line is pending, lets more gather for kFlushInterval, then clears the mark
  // (the caller flushes next; lines buffered after the clear set it again).
  void wait_pending() {
    std::unique_lock lk(mu);
    cv.wait(lk, [this] { return pending.load(); });
    lk.unlock();
    std::this_thread::sleep_for(kFlushInterval);
    pending = false;
  }
};
FlushSignal& flush_signal() {
  static auto* s = new FlushSignal;  // never destroyed: the flusher waits on it until the end
  return *s;
}

// Collects formatted lines in memory and writes them to a file descriptor in one call when
// flushed or when much is pending: a line costs no system call of its own.
class BufferedFdSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Writes to fd; owned (a file of ours, not a standard stream) is closed with the sink.
  BufferedFdSink(int fd, UniqueFd owned) : fd_(fd), owned_(std::move(owned)) {}
  ~BufferedFdSink() override {
    std::lock_guard lk(mutex_);
    flush_();
  }
  // For a fatal signal: writes what is pending unless a thread is inside the sink right now.
  void flush_for_crash() {
    if (!mutex_.try_lock()) return;
    flush_();
    mutex_.unlock();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    pending_.append(line.data(), line.size());
    if (pending_.size() >= kMaxPending) flush_();
    else flush_signal().mark();
  }
  void flush_() override {
    if (pending_.empty()) return;
    write_all(fd_, pending_.data(), pending_.size());
    pending_.clear();
  }

 private:
  int fd_;
  UniqueFd owned_;
  std::string pending_;
};

// Opens a file for appending (created when missing); throws with the reason on failure.
std::shared_ptr<BufferedFdSink> file_sink(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!fd)
    throw std::runtime_error(
        fmt::format("Failed opening file {} for writing: {}", path.string(), std::strerror(errno)));
  const int raw = fd.get();
  return std::make_shared<BufferedFdSink>(raw, std::move(fd));
}

spdlog::level::level_enum to_spd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

std::shared_ptr<spdlog::logger> make_logger(const char* name, spdlog::sink_ptr sink) {
  auto lg = std::make_shared<spdlog::logger>(name, std::move(sink));
  lg->set_pattern(kPattern);
  lg->set_level(spdlog::level::trace);
  lg->flush_on(spdlog::level::warn);  // warnings and errors are written at once
  return lg;
}

// The sinks a fatal signal flushes (the current ones; replaced sinks are dropped after these
// pointers moved on).
std::atomic<BufferedFdSink*> g_crash_console{nullptr};
std::atomic<BufferedFdSink*> g_crash_file{nullptr};

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kFatalSignals)];

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  for (auto* s : {g_crash_file.load(), g_crash_console.load()})
    if (s) s->flush_for_crash();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == sig) ::sigaction(sig, &g_previous[i], nullptr);
  // A fault repeats when the instruction runs again, now with the previous handler; a sent
  // signal is sent again.
  if (info->si_code <= 0) ::raise(sig);
}

void install_crash_flush() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kFatalSignals[i], &sa, &g_previous[i]);
  }
}
}  // namespace

struct SystemLogger::Impl {
  mutable std::mutex mu;  // serialises lines and guards the channels
  LogLevel level = LogLevel::Info;
  bool color = ::isatty(2) != 0;
  std::shared_ptr<BufferedFdSink> console_sink = std::make_shared<BufferedFdSink>(2, UniqueFd{});
  std::shared_ptr<spdlog::logger> console = make_logger("console", console_sink);
  std::shared_ptr<BufferedFdSink> file_sink;
  std::shared_ptr<spdlog::logger> file;  // absent until setLogfile
  std::filesystem::path file_path;
  bool root_has_file = false;

  void set_console(std::shared_ptr<BufferedFdSink> sink) {
    console->flush();
    g_crash_console = sink.get();
    console = make_logger("console", sink);
    console_sink = std::move(sink);
  }
};

SystemLogger::SystemLogger() : impl_(new Impl) {
  g_crash_console = impl_->console_sink.get();
  install_crash_flush();
  // Lines below warning level wait in memory at most kFlushInterval; the flusher sleeps while
  // none waits. It takes no signals: interrupts belong to the program's own watcher.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  std::thread([this] {
    while (true) {
      flush_signal().wait_pending();
      flush();
    }
  }).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

SystemLogger& SystemLogger::instance() {
  // Never destroyed: threads may still log while the process ends.
  static SystemLogger* inst = [] {
    auto* s = new SystemLogger();
    std::atexit([] { SystemLogger::instance().flush(); });
    return s;
  }();
  return *inst;
}

void SystemLogger::setLogfile(const std::filesystem::path& path) {
  std::shared_ptr<BufferedFdSink> sink;
  std::string error;
  std::error_code ec;
  if (path.empty()) {
    // An empty path only removes the current file handler.
  } else if (!std::filesystem::is_directory(path.parent_path().empty() ? "." : path.parent_path(), ec)) {
    // A log file goes only into an existing folder.
    error = "No such directory: " + path.parent_path().string();
  } else {
    try {
      sink = file_sink(path);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  {
    std::lock_guard lk(impl_->mu);
    if (impl_->file) impl_->file->flush();
    g_crash_file = sink.get();
    impl_->file.reset();
    impl_->file_sink = sink;
    impl_->file_path.clear();
    if (sink) {
      impl_->file = make_logger("file", sink);
      impl_->file_path = path;
      // Library output through the default logger lands in the first log file as well.
      if (!impl_->root_has_file) {
        auto root = make_logger("root", sink);
        root->set_level(to_spd(impl_->level));
        spdlog::set_default_logger(root);
        impl_->root_has_file = true;
      }
    }
  }
  if (!sink && !path.empty()) LogW("Failed to create filelogger with file " + path.string() + ": " + error);
}

std::filesystem::path SystemLogger::logfile() const {
  std::lock_guard lk(impl_->mu);
  return impl_->file_path;
}

void SystemLogger::setLevel(LogLevel level) {
  std::lock_guard lk(impl_->mu);
  impl_->level = level;
  if (auto root = spdlog::default_logger()) root->set_level(to_spd(level));
}

LogLevel SystemLogger::level() const {
  std::lock_guard lk(impl_->mu);
  return impl_->level;
}

void SystemLogger::setConsoleColor(bool enabled) {
  std::lock_guard lk(impl_->mu);
  impl_->color = enabled;
}

void SystemLogger::redirectConsole(const std::filesystem::path& path) {
  std::lock_guard lk(impl_->mu);
  impl_->set_console(path.empty() ? std::make_shared<BufferedFdSink>(2, UniqueFd{}) : file_sink(path));
}

void SystemLogger::flush() {
  std::shared_ptr<spdlog::logger> console, file;
  {
    std::lock_guard lk(impl_->mu);
    console = impl_->console;
    file = impl_->file;
  }
  // Outside the lock: writers go on while the output is written.
  console->flush();
  if (file) file->flush();
}

void SystemLogger::write(LogLevel level, std::string_view msg, const char* color) {
  std::lock_guard lk(impl_->mu);
  if (level < impl_->level) return;
  auto lvl = to_spd(level);
  if (impl_->color) {
    std::string colored;
    colored.reserve(msg.size() + 16);
    colored.append(color ? color : CONSOLE_COLOR_RESET).append(msg).append(CONSOLE_COLOR_RESET);
    impl_->console->log(lvl, "{}", colored);
  } else {
    impl_->console->log(lvl, "{}", msg);
  }
  if (impl_->file) impl_->file->log(lvl, "{}", msg);
}
void Log(std::string_view s, const char* color) { syslogger().write(LogLevel::Info, s, color); }
void LogD(std::string_view s, const char* color) { syslogger().write(LogLevel::Debug, s, color); }
void LogW(std::string_view s, const char* color) { syslogger().write(LogLevel::Warning, s, color); }
void LogE(std::string_view s, const char* color) { syslogger().write(LogLevel::Error, s, color); }

void console_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void cprint(std::string_view msg, const char* color, std::string_view end) {
  std::string line;
  line.append(color ? color : CONSOLE_COLOR_RESET).append(msg).append(CONSOLE_COLOR_RESET).append(end);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace mv
