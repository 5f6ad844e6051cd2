// The progress bar of long work, drawn on standard error when it is a
// terminal, and the work split over threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace satastro::cli {

/// A progress bar over a number of parts, each with its own fraction done.
///
/// Drawn only when enabled (standard error a terminal, no --quiet), and only
/// once the work has run for half a second, so short work shows nothing;
/// at most ten redraws a second; erased when finished. Safe to update from
/// several threads.
class Progress {
 public:
  Progress(bool enabled, std::size_t parts, const char* what);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  /// Whether the bar is drawn at all: standard error is a terminal and not quiet.
  static bool wanted(bool quiet);

  /// Part k is fraction (0 to 1) done.
  void update(std::size_t part, double fraction);
  /// Erases the bar.
  void finish();

 private:
  void draw(bool force);
  bool enabled_;
  const char* what_;
  std::vector<std::atomic<double>> fraction_;
  std::chrono::steady_clock::time_point start_, last_;
  std::mutex mutex_;
  bool drawn_ = false;
};

/// Calls work(k) for k = 0 .. n-1 on up to threads threads, each thread
/// taking the next k in turn; work(k) must write only its own results. An
/// exception of the lowest k among those that threw is rethrown after all
/// threads are done, so the error is the one a single thread would meet first.
/// The calling thread is one of the threads; those that cannot be started
/// leave their share to the others (with none, the calling thread does all).
void for_each_index(std::size_t n, unsigned threads, const std::function<void(std::size_t)>& work);

}  // namespace satastro::cli
