// Runs a piece of work in a child process with a processor-time limit and an address-space limit
// above what the process already maps, and reports what the child spent: its processor time and
// its peak resident memory beyond the parent's at the fork. Hostile inputs are checked against
// these figures instead of the wall clock, so a busy machine does not make the tests flaky.
//
//   const BoundedRun run = RunBounded([&] { return LoadRefused(path) ? 0 : 1; });
//   EXPECT_TRUE(run.Finished()) << run.Describe();
//   EXPECT_EQ(run.exitCode, 0);
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

struct BoundedRun {
  int exitCode = -1;     // the work's result (0..99), 100 when it threw, -1 when killed
  int signal = 0;        // the signal that ended the child (SIGXCPU at the time limit)
  double cpuSeconds = 0;  // user + system time of the child
  long extraKb = 0;      // peak resident memory beyond the parent's at the fork

  bool Finished() const { return signal == 0 && exitCode >= 0; }
  std::string Describe() const {
    char text[160];
    std::snprintf(text, sizeof text, "exit %d, signal %d, %.2f s of processor time, %ld KB more memory",
                  exitCode, signal, cpuSeconds, extraKb);
    return text;
  }
};

namespace bounded_run_detail {

inline long ResidentKb() {
  long kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) break;
    std::fclose(f);
  }
  return kb;
}

inline unsigned long long MappedBytes() {
  unsigned long long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace bounded_run_detail

// The processor time a run may take: what the work should take in an optimised build, widened
// under the address sanitizer as the limit RunBounded sets is.
inline double CpuAllowance(double seconds) {
  return bounded_run_detail::kSanitized ? seconds * 8 : seconds;
}

// work() returns the child's exit code (0..99). The address-space limit is left off under the
// address sanitizer, which maps terabytes of shadow memory; the peak is still measured. The
// sanitizer also slows the work several times over, so its processor limit is wider.
template <class F>
BoundedRun RunBounded(F&& work, int cpuSeconds = 2, unsigned long long extraBytes = 256ull << 20) {
  using namespace bounded_run_detail;
  const long baseKb = ResidentKb();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    rlimit cpu{};
    cpu.rlim_cur = rlim_t(kSanitized ? cpuSeconds * 8 : cpuSeconds);
    cpu.rlim_max = cpu.rlim_cur + 1;
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (!kSanitized) {
      rlimit as{};
      as.rlim_cur = as.rlim_max = rlim_t(MappedBytes() + extraBytes);
      ::setrlimit(RLIMIT_AS, &as);
    }
    int code = 100;
    try {
      code = work();
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  BoundedRun run;
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return run;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.extraKb = usage.ru_maxrss > baseKb ? usage.ru_maxrss - baseKb : 0;
  return run;
}
