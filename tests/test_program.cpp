// The program as a whole: its complete listing against the committed golden
// file, and its behaviour when standard output cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct RUNRESULT {
  std::string OUT;
  int STATUS = -1;  // as from waitpid
};

// Runs the program with standard output connected to OUTFD (or to a pipe
// that is read when OUTFD < 0); SIGPIPE is ignored in the child when asked.
RUNRESULT RUNPROGRAM(int OUTFD, bool IGNOREPIPE = false) {
  RUNRESULT RES;
  int PFD[2] = {-1, -1};
  if (OUTFD < 0 && pipe(PFD) != 0) return RES;
  pid_t PID = fork();
  if (PID == 0) {
    if (IGNOREPIPE) signal(SIGPIPE, SIG_IGN);
    int FD = OUTFD < 0 ? PFD[1] : OUTFD;
    if (FD != STDOUT_FILENO) dup2(FD, STDOUT_FILENO);
    if (OUTFD < 0) {
      close(PFD[0]);
      close(PFD[1]);
    }
    execl(SATASTRO_PROGRAM, SATASTRO_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (OUTFD < 0) {
    close(PFD[1]);
    char BUF[65536];
    ssize_t N;
    while ((N = read(PFD[0], BUF, sizeof BUF)) > 0) RES.OUT.append(BUF, static_cast<size_t>(N));
    close(PFD[0]);
  }
  waitpid(PID, &RES.STATUS, 0);
  return RES;
}

std::string READFILE(const char* PATH) {
  std::ifstream IN(PATH, std::ios::binary);
  std::ostringstream S;
  S << IN.rdbuf();
  return S.str();
}

}  // namespace

TEST(Listing, WholeOutputMatchesGoldenFile) {
  const std::string GOLDEN = READFILE(SATASTRO_GOLDEN);
  ASSERT_FALSE(GOLDEN.empty());
  RUNRESULT RES = RUNPROGRAM(-1);
  ASSERT_TRUE(WIFEXITED(RES.STATUS));
  EXPECT_EQ(WEXITSTATUS(RES.STATUS), 0);
  if (RES.OUT != GOLDEN) {
    // Name the first line that differs, so a failure is readable.
    std::istringstream A(RES.OUT), B(GOLDEN);
    std::string LA, LB;
    int N = 0;
    while (true) {
      ++N;
      bool HA = static_cast<bool>(std::getline(A, LA));
      bool HB = static_cast<bool>(std::getline(B, LB));
      if (!HA && !HB) break;
      if (!HA || !HB || LA != LB) {
        ADD_FAILURE() << "first difference at line " << N << "\n  program: " << (HA ? LA : "<end>")
                      << "\n  golden:  " << (HB ? LB : "<end>");
        break;
      }
    }
    FAIL() << "the listing differs from the golden file";
  }
}

TEST(Listing, FullDeviceStopsWithFailure) {
  int FD = open("/dev/full", O_WRONLY);
  ASSERT_GE(FD, 0);
  RUNRESULT RES = RUNPROGRAM(FD);
  close(FD);
  ASSERT_TRUE(WIFEXITED(RES.STATUS));
  EXPECT_NE(WEXITSTATUS(RES.STATUS), 0);
}

TEST(Listing, ClosedStandardOutputStopsWithFailure) {
  // Standard output closed in the child: every write fails with EBADF.
  pid_t PID = fork();
  if (PID == 0) {
    close(STDOUT_FILENO);
    execl(SATASTRO_PROGRAM, SATASTRO_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int STATUS = 0;
  waitpid(PID, &STATUS, 0);
  ASSERT_TRUE(WIFEXITED(STATUS));
  EXPECT_NE(WEXITSTATUS(STATUS), 0);
  EXPECT_NE(WEXITSTATUS(STATUS), 127);
}

// A pipe whose reading end is closed before the program writes: with the
// default SIGPIPE action the program is killed by the signal; with SIGPIPE
// ignored, the write fails with EPIPE and the program exits with status 1.
TEST(Listing, BrokenPipeStopsWithFailure) {
  for (bool IGNOREPIPE : {false, true}) {
    int PFD[2];
    ASSERT_EQ(pipe(PFD), 0);
    close(PFD[0]);
    RUNRESULT RES = RUNPROGRAM(PFD[1], IGNOREPIPE);
    close(PFD[1]);
    if (IGNOREPIPE) {
      ASSERT_TRUE(WIFEXITED(RES.STATUS));
      EXPECT_EQ(WEXITSTATUS(RES.STATUS), 1);
    } else {
      ASSERT_TRUE(WIFSIGNALED(RES.STATUS));
      EXPECT_EQ(WTERMSIG(RES.STATUS), SIGPIPE);
    }
  }
}
