// Runs programs as child processes for bench/process.sh and reports their
// times. Every child gets HOME=/home/u as its whole environment and
// /dev/null as its standard streams.
//
//   runner pairs RUNS A B [ARG...]
//     Runs A and B with the same arguments RUNS times each, alternating and
//     swapping the order from pair to pair. Prints the median wall time of
//     each in microseconds and the median of the per-pair ratios A/B.
//   runner versus RUNS COUNT A [ARG...] B [ARG...]
//     As pairs, for two command lines of their own, the first of COUNT
//     words (A and its arguments); prints also the median page faults
//     (minor) of A and of B.
//   runner cputime RUNS args|complete COUNT PROGRAM [ADDRESS_SPACE_KB]
//     Runs PROGRAM RUNS times with COUNT generated words: a mix of
//     positional words and options ("args"), or a completion request with
//     COUNT typed words before the word "-" ("complete"), each run limited
//     to ADDRESS_SPACE_KB of address space when that is given. Prints the
//     medians of the process time (user plus system), the wall time and the
//     user time in milliseconds, of the page faults, and of the peak memory
//     in kilobytes. Fails when a run does not end with status 0.
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>

static char* child_env[] = {"HOME=/home/u", NULL};

// The address-space limit of each child in bytes; 0 for none.
static rlim_t address_space_limit = 0;

struct outcome {
  double wall_us;
  double cpu_us;
  double user_us;
  double faults;
  double peak_kb;
  int status;
};

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static struct outcome run(char** argv) {
  static posix_spawn_file_actions_t actions;
  static int ready = 0;
  if (!ready) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ready = 1;
  }
  const double start = now_us();
  pid_t pid;
  if (address_space_limit > 0) {
    // A limit needs a child of its own to set it in.
    pid = fork();
    if (pid == 0) {
      const struct rlimit limit = {address_space_limit, address_space_limit};
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (setrlimit(RLIMIT_AS, &limit) == 0) execve(argv[0], argv, child_env);
      _exit(127);
    }
  } else if (posix_spawn(&pid, argv[0], &actions, NULL, argv, child_env) != 0) {
    perror(argv[0]);
    exit(2);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("wait4");
    exit(2);
  }
  struct outcome outcome;
  outcome.wall_us = now_us() - start;
  outcome.user_us = (double)usage.ru_utime.tv_sec * 1e6 + (double)usage.ru_utime.tv_usec;
  outcome.cpu_us =
      outcome.user_us + (double)usage.ru_stime.tv_sec * 1e6 + (double)usage.ru_stime.tv_usec;
  outcome.faults = (double)usage.ru_minflt;
  outcome.peak_kb = (double)usage.ru_maxrss;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!WIFEXITED(status)) {
    fprintf(stderr, "%s ended by signal %d\n", argv[0], WTERMSIG(status));
    exit(2);
  }
  return outcome;
}

// Keeps other work on the machine from getting between a child and its
// measurement: the runner and its children (which inherit both settings)
// run on one CPU under the real-time FIFO policy, when allowed to.
static void isolate(void) {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    size_t last = 0;
    for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &cpus)) last = cpu;
    }
    CPU_ZERO(&cpus);
    CPU_SET(last, &cpus);
    sched_setaffinity(0, sizeof cpus, &cpus);
  }
  struct sched_param param = {.sched_priority = sched_get_priority_min(SCHED_FIFO)};
  if (sched_setscheduler(0, SCHED_FIFO, &param) != 0) {
    fprintf(stderr, "runner: no real-time priority, so other work may disturb the times\n");
  }
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a;
  const double y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* values, int count) {
  qsort(values, (size_t)count, sizeof *values, by_value);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

// Runs the command lines A and B (null-terminated) RUNS times each, as
// `runner pairs` and `runner versus` describe; with `faults`, prints their
// page faults too.
static int compare(int runs, char** argv_a, char** argv_b, int faults) {
  double* wall_a = calloc((size_t)runs, sizeof *wall_a);
  double* wall_b = calloc((size_t)runs, sizeof *wall_b);
  double* faults_a = calloc((size_t)runs, sizeof *faults_a);
  double* faults_b = calloc((size_t)runs, sizeof *faults_b);
  double* ratio = calloc((size_t)runs, sizeof *ratio);
  // Page cache, branch predictors and CPU frequency settle first.
  for (int i = 0; i < runs / 10 + 10; ++i) {
    run(argv_a);
    run(argv_b);
  }
  for (int i = 0; i < runs; ++i) {
    struct outcome a, b;
    if (i % 2 == 0) {
      a = run(argv_a);
      b = run(argv_b);
    } else {
      b = run(argv_b);
      a = run(argv_a);
    }
    wall_a[i] = a.wall_us;
    wall_b[i] = b.wall_us;
    faults_a[i] = a.faults;
    faults_b[i] = b.faults;
    ratio[i] = a.wall_us / b.wall_us;
  }
  printf("%.1f %.1f %.3f", median(wall_a, runs), median(wall_b, runs), median(ratio, runs));
  if (faults) printf(" %.0f %.0f", median(faults_a, runs), median(faults_b, runs));
  printf("\n");
  return 0;
}

static int pairs(int runs, char* a, char* b, int argc, char** argv) {
  char** argv_a = calloc((size_t)argc + 2, sizeof *argv_a);
  char** argv_b = calloc((size_t)argc + 2, sizeof *argv_b);
  argv_a[0] = a;
  argv_b[0] = b;
  memcpy(argv_a + 1, argv, (size_t)argc * sizeof *argv);
  memcpy(argv_b + 1, argv, (size_t)argc * sizeof *argv);
  return compare(runs, argv_a, argv_b, 0);
}

// argv: A [ARG...] B [ARG...], the first `count` words A's.
static int versus(int runs, int count, int argc, char** argv) {
  if (count < 1 || count >= argc) return -1;
  char** argv_a = calloc((size_t)count + 1, sizeof *argv_a);
  char** argv_b = calloc((size_t)(argc - count) + 1, sizeof *argv_b);
  memcpy(argv_a, argv, (size_t)count * sizeof *argv);
  memcpy(argv_b, argv + count, (size_t)(argc - count) * sizeof *argv);
  return compare(runs, argv_a, argv_b, 1);
}

// The words of the scaling runs, cycled: positional words and the options
// --vault (with a separate value) and --db (with an attached one), and the
// help option in both forms outside completion requests.
static const char* const cycle_args[] = {"notes", "--vault", "/srv/vault", "--db=/tmp/index.db",
                                         "-h",    "graph",   "--help",     "query"};
static const char* const cycle_typed[] = {"notes", "--vault", "/srv/vault", "--db=/tmp/index.db",
                                          "graph"};

static int cputime(int runs, const char* kind, int count, char* program) {
  const int complete = strcmp(kind, "complete") == 0;
  if (!complete && strcmp(kind, "args") != 0) {
    fprintf(stderr, "runner: unknown kind %s\n", kind);
    return 2;
  }
  const char* const* cycle = complete ? cycle_typed : cycle_args;
  const int cycle_size = complete ? 5 : 8;
  char** argv = calloc((size_t)count + 4, sizeof *argv);
  int n = 0;
  argv[n++] = program;
  if (complete) argv[n++] = "__complete";
  for (int i = 0; i < count; ++i) argv[n++] = (char*)cycle[i % cycle_size];
  // An option at the end would be left without its value.
  if (strcmp(argv[n - 1], "--vault") == 0) argv[n - 1] = "notes";
  if (complete) argv[n++] = "-";
  argv[n] = NULL;

  // The arguments of the longer lines exceed a quarter of the usual 8 MB
  // stack, the kernel's limit on the size of a command line.
  struct rlimit stack;
  getrlimit(RLIMIT_STACK, &stack);
  const rlim_t wanted = (rlim_t)64 << 20;
  if (stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < wanted) {
    stack.rlim_cur =
        stack.rlim_max == RLIM_INFINITY || stack.rlim_max >= wanted ? wanted : stack.rlim_max;
    setrlimit(RLIMIT_STACK, &stack);
  }

  double* values[5];
  for (int k = 0; k < 5; ++k) values[k] = calloc((size_t)runs, sizeof(double));
  run(argv);
  for (int i = 0; i < runs; ++i) {
    const struct outcome outcome = run(argv);
    if (outcome.status != 0) {
      fprintf(stderr, "runner: %s ended with status %d\n", program, outcome.status);
      return 2;
    }
    values[0][i] = outcome.cpu_us / 1e3;
    values[1][i] = outcome.wall_us / 1e3;
    values[2][i] = outcome.user_us / 1e3;
    values[3][i] = outcome.faults;
    values[4][i] = outcome.peak_kb;
  }
  printf("%.2f %.2f %.2f %.0f %.0f\n", median(values[0], runs), median(values[1], runs),
         median(values[2], runs), median(values[3], runs), median(values[4], runs));
  return 0;
}

int main(int argc, char** argv) {
  isolate();
  if (argc >= 5 && strcmp(argv[1], "pairs") == 0) {
    return pairs(atoi(argv[2]), argv[3], argv[4], argc - 5, argv + 5);
  }
  if (argc >= 6 && strcmp(argv[1], "versus") == 0) {
    const int status = versus(atoi(argv[2]), atoi(argv[3]), argc - 4, argv + 4);
    if (status >= 0) return status;
  }
  if ((argc == 6 || argc == 7) && strcmp(argv[1], "cputime") == 0) {
    if (argc == 7) address_space_limit = (rlim_t)atol(argv[6]) * 1024;
    return cputime(atoi(argv[2]), argv[3], atoi(argv[4]), argv[5]);
  }
  fprintf(stderr,
          "usage: runner pairs RUNS A B [ARG...]\n"
          "       runner versus RUNS COUNT A [ARG...] B [ARG...]\n"
          "       runner cputime RUNS args|complete COUNT PROGRAM [ADDRESS_SPACE_KB]\n");
  return 2;
}
