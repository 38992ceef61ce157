#include "app/termination_signals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <array>
#include <atomic>
#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace lexmira {

namespace {

#ifndef _WIN32
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The pipe's write end, read by the handler.
std::atomic<int> g_write_end{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: one write, errno kept.
void OnSignal(int number) {
  const int saved_errno = errno;
  const int fd = g_write_end.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}
#endif

}  // namespace

struct TerminationSignals::Saved {
#ifndef _WIN32
  std::array<struct sigaction, kSignals.size()> previous{};
  std::array<bool, kSignals.size()> ignored{};
  std::array<bool, kSignals.size()> installed{};
  int pipe_ends[2] = {-1, -1};
#endif
};

TerminationSignals::TerminationSignals() : saved_(std::make_unique<Saved>()) {
#ifndef _WIN32
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction current {};
    saved_->ignored[i] =
        ::sigaction(kSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
  }
#endif
}

TerminationSignals::~TerminationSignals() {
#ifndef _WIN32
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (saved_->installed[i]) ::sigaction(kSignals[i], &saved_->previous[i], nullptr);
  }
  g_write_end.store(-1);
  notifier_.reset();
  for (int& fd : saved_->pipe_ends) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
#endif
}

void TerminationSignals::Watch(std::function<void()> close) {
  close_ = std::move(close);
#ifndef _WIN32
  if (saved_->pipe_ends[0] >= 0) return;
  if (::pipe2(saved_->pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(saved_->pipe_ends[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
  g_write_end.store(saved_->pipe_ends[1]);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (saved_->ignored[i]) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // The first one asks for the close; the next one of its kind takes the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    saved_->installed[i] = ::sigaction(kSignals[i], &action, &saved_->previous[i]) == 0;
  }
#endif
}

void TerminationSignals::Drain() {
#ifndef _WIN32
  unsigned char bytes[64];
  bool any = false;
  ssize_t n = 0;
  while ((n = ::read(saved_->pipe_ends[0], bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR)) {
    any = any || n > 0;
  }
  if (any && close_) close_();
#endif
}

void CloseForTermination(QWidget& window) {
  // A bound on each loop, for a widget that refuses to close.
  for (int i = 0; i < 8 && QApplication::activePopupWidget() != nullptr; ++i) {
    QApplication::activePopupWidget()->close();
  }
  for (int i = 0; i < 8 && QApplication::activeModalWidget() != nullptr; ++i) {
    QApplication::activeModalWidget()->close();
  }
  window.close();
}

}  // namespace lexmira
