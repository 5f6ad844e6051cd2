// The values of the command line: the options every subcommand shares,
// moments, numbers and lists of numbers read from argument text, and the
// error that names the argument at fault.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <satastro/error.h>
#include <satastro/time.h>

#include "output.h"

namespace satastro::cli {

/// Bad input: the argument (an option name or a positional's name) and
/// what is wrong with it. The program prints "satastro: ARG: WHAT" and exits 2.
class BadInput : public std::runtime_error {
 public:
  BadInput(std::string argument, const std::string& what)
      : std::runtime_error(what), argument_(std::move(argument)) {}
  const std::string& argument() const { return argument_; }

 private:
  std::string argument_;
};

/// Runs f, turning a satastro::error (std::invalid_argument) from the typed
/// API into BadInput naming argument. A reentry is a result, not bad input,
/// and passes through.
template <class F>
auto for_argument(const std::string& argument, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const satastro::reentry_error&) {
    throw;
  } catch (const std::invalid_argument& e) {
    throw BadInput(argument, e.what());
  }
}

/// The options every subcommand shares.
struct Common {
  std::string format = "text";  ///< text, csv, json or none
  int digits = 12;              ///< significant digits of the reals
  std::string output;           ///< -o FILE ("" standard output)
  bool quiet = false;           ///< no progress bar
  unsigned threads = 0;         ///< 0: every core
  std::string scale = "utc";    ///< the scale of moments given
  bool mjd = false;             ///< moments given as MJD
  std::string leap_seconds;     ///< a leap-seconds.list file ("" the standard table)
  long double ut1_minus_utc = 0.0L;
  std::string ut1_text;         ///< --ut1 as given

  bool stdin_closed = false;    ///< standard input was closed when the program started

  /// The most threads --threads takes.
  static constexpr unsigned THREADS_MOST = 1024;

  /// The leap-second table of every moment of the run (read once, on the
  /// first call from any thread; the runs on threads ask for it too).
  std::shared_ptr<const LeapSecondTable> table() const;
  /// The same UTC moment with the run's table (a set's epoch, made with the
  /// library's table, among the run's moments).
  Time in_run_table(const Time& t) const;
  Format output_format() const;
  /// The threads to use: --threads, or every core for 0 (at most THREADS_MOST).
  unsigned thread_count() const;
  /// Checks the shared options after parsing (scale, --ut1).
  void check();

  /// Notes a moment the run converts: one past the expiry of its
  /// leap-second table is warned of once the output is written (the latest
  /// such moment). Safe to call from several threads.
  void note_moment(const Time& t) const;
  /// The warning for the latest moment noted past the table's expiry, or "".
  std::string expiry_warning() const;

 private:
  mutable std::once_flag table_once_;
  mutable std::shared_ptr<const LeapSecondTable> table_;
  mutable std::mutex past_mutex_;
  mutable std::optional<Time> past_;
};

/// A whole number from lo to hi for an option, as a CLI11 check: the
/// message for a text that is no whole number, or one out of the range.
CLI::Validator whole_number(long lo, long hi);

/// A real from text: the whole text a finite number (an optional sign,
/// decimal digits with an optional point and exponent, or a hexadecimal
/// 0x... form), read as the exact decimal rounded once into 80 bits,
/// subnormals included, whatever the C locale. Throws BadInput.
long double parse_real(const std::string& text, const std::string& argument);

/// n comma-separated reals; names lists them for the message.
std::vector<long double> parse_reals(const std::string& text, std::size_t n, const std::string& names,
                                     const std::string& argument);

/// Splits at commas.
std::vector<std::string> split_commas(const std::string& text);

/// A moment: ISO 8601 in the --scale (UTC by default) or an MJD with --mjd.
Time parse_moment(const std::string& text, const Common& common, const std::string& argument);

/// t holding its leap-second table through a handle of its own (the same
/// table, a reference count of its own; Time::with_table_handle): the
/// moments one thread makes from it copy without writing the count that
/// the other threads' moments share.
Time with_own_handle(const Time& t);

/// A moment followed by n comma-separated reals, "EPOCH,x,...".
std::pair<Time, std::vector<long double>> parse_epoch_reals(const std::string& text, std::size_t n,
                                                             const std::string& names, const Common& common,
                                                             const std::string& argument);

}  // namespace satastro::cli
