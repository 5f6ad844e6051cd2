// A background load for the benchmarks: N processes that each keep one
// core busy for SECONDS, then stop by themselves (and at once if this
// program ends first), so that a timing can be taken on a machine whose
// every core is wanted by something else.
//
//   satastro_busy_load N SECONDS
//
// The processes run at the normal priority; this program waits for them
// and exits 0. Nothing is written but a line on standard error at the start.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Spins until the end, looking at the clock every few million additions.
[[noreturn]] void spin(std::chrono::steady_clock::time_point end) {
  volatile unsigned long sink = 0;
  while (std::chrono::steady_clock::now() < end)
    for (unsigned long k = 0; k < 4000000UL; ++k) sink = sink + k;
  std::_Exit(0);
}

bool whole(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long n = 0, seconds = 0;
  if (argc != 3 || !whole(argv[1], 1, 1024, n) || !whole(argv[2], 1, 86400, seconds)) {
    std::fprintf(stderr, "usage: satastro_busy_load N SECONDS (N 1 to 1024 processes, SECONDS 1 to 86400)\n");
    return 2;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const pid_t parent = ::getpid();
  std::vector<pid_t> children;
  for (long k = 0; k < n; ++k) {
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("satastro_busy_load: fork");
      break;
    }
    if (pid == 0) {
      // Ended with this program, whatever ends it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) std::_Exit(0);
      spin(end);
    }
    children.push_back(pid);
  }
  std::fprintf(stderr, "satastro_busy_load: %zu busy processes for %ld s\n", children.size(), seconds);
  int status = 0;
  for (const pid_t pid : children) ::waitpid(pid, &status, 0);
  return 0;
}
