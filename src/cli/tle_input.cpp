// Two-line sets from a --tle file, prepared for SGP4/SDP4.
#include "tle_input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <satastro/astro.h>
#include <satastro/tle.h>

namespace satastro::cli {

// The result is for messages only; read_input opens the path itself.
std::string tle_source_name(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

namespace {

// The bounds of an input of two-line sets: a line (a set's line has 69
// characters, a name line a few dozen) and the whole (a catalogue of every
// object in orbit is a few MB). What passes either is no catalogue.
constexpr std::size_t LINE_MOST = std::size_t{1} << 16;
// 256 MiB, or 268435456 bytes; the message shifts it back by 20 bits to print 256.
constexpr std::size_t INPUT_MOST = std::size_t{256} << 20;

}  // namespace

std::string read_input(const std::string& path, const std::string& argument, const Common& c, bool omm) {
  const std::string name = tle_source_name(path);
  int fd = STDIN_FILENO;
  if (path == "-") {
    if (c.stdin_closed) throw BadInput(argument, "standard input is closed");
  } else {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw BadInput(argument + " " + path, std::string("cannot open: ") + std::strerror(errno));
  }
  // Closes the descriptor on every way out, the throws below included, and leaves standard input
  // open because this function did not open it.
  struct Closer {
    int fd;
    ~Closer() {
      if (fd != STDIN_FILENO) ::close(fd);
    }
  } closer{fd};
  struct stat st {};
  // A directory opens read-only without error and would fail only at the read, so it is caught
  // here with a clearer message. A failed fstat is passed over.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    throw BadInput(argument + " " + name, omm ? "is a directory, not a file of OMMs"
                                               : "is a directory, not a file of two-line sets");
  std::string text;
  // Both counters live outside the read loop, so a line that spans two blocks is measured whole.
  std::size_t line = 1, line_length = 0;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is tried again.
      if (errno == EINTR) continue;
      throw BadInput(argument + " " + name, std::string("cannot be read: ") + std::strerror(errno));
    }
    if (n == 0) return text;
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t k = 0; k < count; ++k) {
      // The newline is not part of the length: a line of 65536 bytes passes and the next byte
      // throws. With omm the length is still counted but never refused.
      if (block[k] == '\n') {
        ++line;
        line_length = 0;
      } else if (++line_length > LINE_MOST && !omm) {
        throw BadInput(name, "line " + std::to_string(line) + " is longer than " + std::to_string(LINE_MOST) +
                                 " bytes: not two-line sets");
      }
    }
    // Tested before the append, so text never grows past the bound; an input of exactly that size
    // is accepted.
    if (text.size() + count > INPUT_MOST)
      throw BadInput(name, "more than " + std::to_string(INPUT_MOST >> 20) + " MiB, the bound of an input of two-line sets");
    text.append(block, count);
  }
}

std::vector<Sgp4> read_sgp4_sets(const std::string& path, const Common& c) {
  const std::string name = tle_source_name(path);
  const std::string text = read_input(path, "--tle", c);
  const auto sets = for_argument(name, [&] { return parse_tle(text); });
  if (sets.empty()) throw BadInput(name, "no two-line set");
  std::vector<Sgp4> out;
  out.reserve(sets.size());
  for (std::size_t k = 0; k < sets.size(); ++k) {
    out.push_back(for_argument(name, [&] { return Sgp4(sets[k]); }));
    // The constructor leaves a failure at the epoch as a code, which is turned into an exception
    // here. The first such set ends the whole read, and sets are numbered from 1 in the message.
    if (out.back().epoch_error() != 0)
      throw BadInput(name, "set " + std::to_string(k + 1) + " (" + std::to_string(sets[k].satellite_number) +
                               "): " + sgp4_error_message(out.back().epoch_error()));
  }
  return out;
}

State sgp4_fixed_at(const Sgp4& s, const Time& t) {
  const State teme = s.at(t);
  // One matrix, taken at t, turns both position and velocity. No rate term is added to the
  // velocity, since Fixed is the system of J2000.0 and does not turn with the Earth.
  const Mat33 m = frame_matrix(Frame::TEME, Frame::Fixed, t);
  return State{teme.epoch, apply(m, teme.position), apply(m, teme.velocity)};
}

}  // namespace satastro::cli
