// FIFOs for the tests of readers that must refuse them: a reader that opened one would wait
// for a writer forever.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace lexmira::test_files {

inline void MakeFifo(const std::filesystem::path& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

// Runs call, which must come back without waiting on the FIFO at fifo. A call that waits is let
// go after a few seconds by a writer opening the FIFO (the reader then sees its end), and the
// test fails instead of hanging.
template <typename Call>
void ExpectNoWaitOn(const std::filesystem::path& fifo, Call&& call) {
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
}

}  // namespace lexmira::test_files
