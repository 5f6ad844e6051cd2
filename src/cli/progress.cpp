/*
 * Draws a one-line bar on standard error from per-part fractions, and hands out indexed work to a
 * group of threads. An update stores its part's fraction atomically, then takes the mutex to check
 * the time limits and print the mean of the parts. Erasing takes the same mutex, so the two never
 * interleave. The thread runner shares an atomic counter and a locked record of the lowest
 * failure.
 */
#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace satastro::cli {

Progress::Progress(bool enabled, std::size_t parts, const char* what)
    : enabled_(enabled), what_(what), fraction_(parts), start_(std::chrono::steady_clock::now()), last_(start_) {
  for (auto& f : fraction_) f.store(0.0);
}

Progress::~Progress() { finish(); }

bool Progress::wanted(bool quiet) { return !quiet && ::isatty(STDERR_FILENO) == 1; }

void Progress::update(std::size_t part, double fraction) {
  if (!enabled_ || part >= fraction_.size()) return;
  fraction_[part].store(fraction);
  draw(false);
}

void Progress::draw(bool force) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!force) {
    if (now - start_ < std::chrono::milliseconds(500)) return;
    if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  }
  last_ = now;
  double sum = 0.0;
  for (const auto& f : fraction_) sum += f.load();
  const double done = fraction_.empty() ? 1.0 : sum / static_cast<double>(fraction_.size());
  constexpr int WIDTH = 40;
  // The mean must stay within 0 to 1, or one of the two lengths goes negative and turns into a
  // huge size. A mean of 0.5 gives 20 '#', 20 '-' and " 50%".
  const int filled = static_cast<int>(done * WIDTH);
  std::string bar = "\r";
  bar += what_;
  bar += " [";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(WIDTH - filled), '-');
  std::string percent = std::to_string(static_cast<int>(done * 100.0));
  if (percent.size() < 3) percent.insert(0, 3 - percent.size(), ' ');
  bar += "] " + percent + "%";
  std::fputs(bar.c_str(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (drawn_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
  }
  enabled_ = false;
}

void for_each_index(std::size_t n, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::size_t failed_at = n;
  std::exception_ptr failure;
  auto run = [&] {
    for (;;) {
      const std::size_t k = next.fetch_add(1);
      if (k >= n) return;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Indexes are handed out in rising order, so those below failed_at are already taken and
        // still run: after 5 fails, 7 is dropped, but 3 may yet replace the error.
        if (k > failed_at) return;  // a lower index has failed: its error stands
      }
      try {
        work(k);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (k < failed_at) {
          failed_at = k;
          failure = std::current_exception();
        }
      }
    }
  };
  // Zero threads count as one; 8 threads for 3 indexes give 3, two in the pool plus the caller.
  const std::size_t count = std::min<std::size_t>(threads ? threads : 1, n);
  if (count <= 1) {
    run();
  } else {
    // A thread that cannot be started (a limit on threads or address space)
    // leaves the work to those that were, and to this one.
    std::vector<std::thread> pool;
    try {
      pool.reserve(count - 1);
      for (std::size_t t = 1; t < count; ++t) pool.emplace_back(run);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    run();
    // The threads hold this function's locals by reference, so they must end before it returns or
    // rethrows.
    for (auto& t : pool) t.join();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace satastro::cli
