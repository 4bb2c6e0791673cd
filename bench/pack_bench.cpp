// The packer's benchmark: for each workload, the median wall and CPU times
// (user + system, of the finished process) of the packer, of the floor
// program and of cat over the same files, the packer's ratios to each, and
// its peak resident memory. It prints figures and never fails on time.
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
    {"16 x 16 tapes of 1 MiB", 16, 16, 1 * MiB},
    {"16 x 8 tapes of 256 KiB", 16, 8, 256 * KiB},  // a full 32 MiB cartridge
    {"1 x 1 tape of 30 MiB", 1, 1, 30 * MiB},
    {"16 x 16 tapes of 1 KiB", 16, 16, 1 * KiB},
};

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
  return {std::chrono::duration<double>(end - start).count(),
          seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_maxrss};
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
      "In %s: %d rounds after a warm-up, interleaved; medians. Wall and CPU\n"
      "(user + system) times in ms; /floor and /cat: the packer's median over\n"
      "theirs; round quartiles: of the packer's wall time over the floor's within\n"
      "each round. Peak: the packer's resident memory; limit: the largest input\n"
      "plus 4 MiB.\n\n",
      root.c_str(), rounds);
  std::printf("%-24s %9s %9s %9s %7s %15s %7s %9s %9s %7s %9s %9s\n", "workload", "packer", "floor",
              "cat", "/floor", "round quartiles", "/cat", "cpu pack", "cpu floor", "/floor",
              "peak KiB", "limit KiB");
  int n = 0;
  for (const workload& w : workloads) {
    const fs::path dir = root / std::to_string(n++);
    const std::vector<std::string> inputs = make_workload(dir, w);
    std::vector<std::string> floor_argv = {floor, "floor.out"};
    std::vector<std::string> cat_argv = {"cat"};
    for (const std::string& input : inputs) {
      floor_argv.push_back(input);
      cat_argv.push_back(input);
    }
    // Runs interleaved, the order turning each round so that none of the
    // three always follows the same one; round 0 is the warm-up.
    std::vector<double> wall[3];
    std::vector<double> cpu[3];
    long peak = 0;
    for (int round = 0; round <= rounds; ++round) {
      for (int turn = 0; turn < 3; ++turn) {
        const int which = (round + turn) % 3;
        sample result{};
        if (which == 0) result = run(dir, {pack}, "QUENTARO.GBA");
        if (which == 1) result = run(dir, floor_argv, "floor.out");
        if (which == 2) result = run(dir, cat_argv, "cat.out");
        if (round == 0) continue;
        wall[which].push_back(result.seconds);
        cpu[which].push_back(result.cpu_seconds);
        if (which == 0) peak = std::max(peak, result.max_rss_kib);
      }
    }
    std::vector<double> round_ratios;
    for (std::size_t i = 0; i < wall[0].size(); ++i)
      round_ratios.push_back(wall[0][i] / wall[1][i]);
    const double tp = median(wall[0]);
    const double tf = median(wall[1]);
    const double tc = median(wall[2]);
    const double cp = median(cpu[0]);
    const double cf = median(cpu[1]);
    const long limit = static_cast<long>((std::max(256 * KiB, w.tape_size) + 4 * MiB) / KiB);
    std::printf("%-24s %9.2f %9.2f %9.2f %7.3f %7.3f-%-7.3f %7.3f %9.2f %9.2f %7.3f %9ld %9ld\n",
                w.name.c_str(), tp * 1e3, tf * 1e3, tc * 1e3, tp / tf, quantile(round_ratios, 0.25),
                quantile(round_ratios, 0.75), tp / tc, cp * 1e3, cf * 1e3, cp / cf, peak, limit);
    std::fflush(stdout);
    fs::remove_all(dir);
  }
  fs::remove_all(root);
  return 0;
}
