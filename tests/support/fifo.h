// FIFOs for the tests of readers that must refuse them: a reader that opened one would wait
// for a writer forever. Windows has no FIFO in its file system: there the name stays free, and a
// reader must take it for the missing file it is, as a POSIX reader takes a FIFO.
#pragma once

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace lexmira::test_files {

inline void MakeFifo(const std::filesystem::path& path) {
#ifdef _WIN32
  ASSERT_FALSE(std::filesystem::exists(path)) << path;
#else
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
#endif
}

// Runs call, which must come back without waiting on the FIFO at fifo. A call that waits is let
// go after a few seconds by a writer opening the FIFO (the reader then sees its end), and the
// test fails instead of hanging.
template <typename Call>
void ExpectNoWaitOn(const std::filesystem::path& fifo, Call&& call) {
#ifdef _WIN32
  (void)fifo;
  call();
#else
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!done) ADD_FAILURE() << "waited on the FIFO " << fifo;
    while (!done) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  call();
  done = true;
  watchdog.join();
#endif
}

}  // namespace lexmira::test_files
