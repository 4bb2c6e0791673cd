// The packer's benchmark: for each workload, the packer against the floor of
// its design, a plain loop of 256 KiB reads and writes into one file
// (quentaro-floor), and against cat of the same files, all three in each
// round in a turning order. It prints the median wall and CPU times (user +
// system, of the finished process), the median, least and greatest of the
// per-round ratios of the packer's wall time to each of the others', how many
// rounds stayed within the aim, the median per-round ratio of CPU times, and
// the packer's peak resident memory. It prints figures and never fails on time.
// Usage: quentaro-bench QUENTARO-PACK QUENTARO-FLOOR [ROUNDS]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"

namespace fs = std::filesystem;

namespace {

const workload workloads[] = {
    {"1 x 1 tape of 1 MiB", 1, 1, 1 * MiB},        {"1 x 1 tape of 4 MiB", 1, 1, 4 * MiB},
    {"1 x 1 tape of 30 MiB", 1, 1, 30 * MiB},      {"1 x 1 tape of 256 MiB", 1, 1, 256 * MiB},
    {"1 x 1 tape of 1 GiB", 1, 1, 1024 * MiB},     {"16 x 16 tapes of 1 MiB", 16, 16, 1 * MiB},
    {"16 x 8 tapes of 256 KiB", 16, 8, 256 * KiB},  // a full 32 MiB cartridge
    {"16 x 16 tapes of 1 KiB", 16, 16, 1 * KiB},
};

// The packer's wall time over the floor's that it should stay within.
constexpr double aim = 1.5;

// Makes the inputs and the configuration; returns the files that the floor
// and cat copy, in image order.
std::vector<std::string> make_workload(const fs::path& dir, const workload& w) {
  fs::create_directories(dir);
  // The floor and cat copy a file the size of the directory in its place,
  // so that they write the image's very layout: the directory shifts every
  // tape off the page boundaries that the core and the ROM end on.
  std::vector<std::string> inputs = {"core.bin", "ipl.rom", "directory.bin"};
  write_file(dir / "core.bin", 256 * KiB, 1);
  write_file(dir / "ipl.rom", 4 * KiB, 2);
  write_file(dir / "directory.bin", static_cast<std::size_t>(w.titles + 1) * 32, 3);
  std::ofstream config(dir / "QUENTARO.CFG");
  config << "CORE: core.bin\nIPLROM: ipl.rom\n";
  for (int k = 0; k < w.titles; ++k) {
    config << "TITLE: Title " << k << "\nA: SPACE\n";
    for (int i = 0; i < w.tapes_per_title; ++i) {
      const std::string name = "tape-" + std::to_string(k) + "-" + std::to_string(i);
      write_file(dir / name, w.tape_size, 100 + k * 16 + i);
      config << "TAPEIMG: " << name << "\n";
      inputs.push_back(name);
    }
  }
  return inputs;
}

struct sample {
  double seconds;
  double cpu_seconds;
  long max_rss_kib;
};

double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

sample run(const fs::path& dir, const std::vector<std::string>& argv, const char* output) {
  // Every run starts with no output of its own from an earlier round, whose
  // freeing would otherwise be timed, and with nothing left to write back.
  fs::remove(dir / output);
  sync();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (argv[0] == "cat") {
      const int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed with status %d\n", argv[0].c_str(), status);
    std::exit(1);
  }
  fs::remove(dir / output);
  return {std::chrono::duration<double>(end - start).count(),
          seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_maxrss};
}

// The samples of the packer (0), the floor (1) and cat (2), round by round.
struct rounds_of {
  std::vector<sample> runs[3];
};

rounds_of time_workload(const fs::path& dir, const std::vector<std::string>& inputs,
                        const std::string& pack, const std::string& floor, int rounds) {
  std::vector<std::string> floor_argv = {floor, "floor.out"};
  std::vector<std::string> cat_argv = {"cat"};
  for (const std::string& input : inputs) {
    floor_argv.push_back(input);
    cat_argv.push_back(input);
  }
  // The order turns each round so that none of the three always follows the
  // same one; round 0 is the warm-up.
  rounds_of t;
  for (int round = 0; round <= rounds; ++round) {
    for (int turn = 0; turn < 3; ++turn) {
      const int which = (round + turn) % 3;
      sample s{};
      if (which == 0) s = run(dir, {pack}, "QUENTARO.GBA");
      if (which == 1) s = run(dir, floor_argv, "floor.out");
      if (which == 2) s = run(dir, cat_argv, "cat.out");
      if (round > 0) t.runs[which].push_back(s);
    }
  }
  return t;
}

// The per-round ratios of the packer's wall (or CPU) times to another's.
std::vector<double> ratios(const rounds_of& t, int other, bool cpu) {
  std::vector<double> r;
  for (std::size_t i = 0; i < t.runs[0].size(); ++i) {
    const sample& ours = t.runs[0][i];
    const sample& theirs = t.runs[other][i];
    r.push_back(cpu ? ours.cpu_seconds / theirs.cpu_seconds : ours.seconds / theirs.seconds);
  }
  return r;
}

double median_wall(const std::vector<sample>& samples) {
  std::vector<double> v;
  for (const sample& s : samples) v.push_back(s.seconds);
  return median(v);
}

void print_row(const workload& w, const rounds_of& t) {
  const std::vector<double> to_floor = ratios(t, 1, false);
  const std::vector<double> to_cat = ratios(t, 2, false);
  const int within = static_cast<int>(
      std::count_if(to_floor.begin(), to_floor.end(), [](double r) { return r <= aim; }));
  long peak = 0;
  for (const sample& s : t.runs[0]) peak = std::max(peak, s.max_rss_kib);
  const long limit = static_cast<long>((std::max(256 * KiB, w.tape_size) + 4 * MiB) / KiB);
  std::printf(
      "%-24s %9.2f %9.2f %9.2f  %6.3f %6.3f %6.3f %2d/%-2zu  %6.3f %6.3f %6.3f  %6.3f  %9ld %9ld\n",
      w.name.c_str(), median_wall(t.runs[0]) * 1e3, median_wall(t.runs[1]) * 1e3,
      median_wall(t.runs[2]) * 1e3, median(to_floor), quantile(to_floor, 0), quantile(to_floor, 1),
      within, to_floor.size(), median(to_cat), quantile(to_cat, 0), quantile(to_cat, 1),
      median(ratios(t, 1, true)), peak, limit);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s QUENTARO-PACK QUENTARO-FLOOR [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string pack = fs::absolute(argv[1]).string();
  const std::string floor = fs::absolute(argv[2]).string();
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;

  const fs::path root = make_bench_root("quentaro-bench");
  if (root.empty()) return 1;

  std::printf(
      "In %s, %ld cores: %d rounds after a warm-up, the packer, the loop (the\n"
      "floor: 256 KiB reads and writes) and cat in each, the order turned each\n"
      "round. Median wall times in ms; /loop and /cat: the packer's wall time over\n"
      "theirs in each round, its median, least and greatest, and the rounds within\n"
      "%.1fx the loop; cpu: the median per-round ratio of CPU times (user + system)\n"
      "to the loop's. Peak: the packer's resident memory; limit: the largest input\n"
      "plus 4 MiB. Load average (1 minute) at the start: %.1f.\n\n",
      root.c_str(), sysconf(_SC_NPROCESSORS_ONLN), rounds, aim, load_average());
  std::printf("%-24s %9s %9s %9s  %6s %6s %6s %-5s  %6s %6s %6s  %6s  %9s %9s\n", "workload",
              "packer", "loop", "cat", "/loop", "min", "max", "aim", "/cat", "min", "max", "cpu",
              "peak KiB", "limit KiB");
  int n = 0;
  for (const workload& w : workloads) {
    const fs::path dir = root / std::to_string(n++);
    const std::vector<std::string> inputs = make_workload(dir, w);
    print_row(w, time_workload(dir, inputs, pack, floor, rounds));
    fs::remove_all(dir);
  }
  fs::remove_all(root);
  std::printf("\nLoad average (1 minute) at the end: %.1f.\n", load_average());
  return 0;
}
