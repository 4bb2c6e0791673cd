// The benchmark of reading an image back: quentaro-list against cat of the
// image into /dev/null, and quentaro-unpack --core against cp -r of the
// folder it makes, on a full cartridge and on an image of 1 GiB, with the
// files in memory (warm) and with their cached pages dropped before each run
// (cold). Each of ours runs beside its baseline in the same round, the order
// turned from round to round; the figures are the median wall and CPU times
// and the median, least and greatest of the per-round ratios, with how many
// rounds met the aim. It prints figures and never fails on time.
// Usage: quentaro-read-bench QUENTARO-PACK QUENTARO-LIST QUENTARO-UNPACK [ROUNDS]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    {"16 x 8 tapes of 256 KiB", 16, 8, 256 * KiB},  // a full 32 MiB cartridge
    {"16 x 8 tapes of 8 MiB", 16, 8, 8 * MiB},      // 1 GiB
};

struct sample {
  double seconds;
  double cpu_seconds;  // user + system, of the finished process
};

double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs argv in dir with standard output to /dev/null; the wall time, from
// before the fork to the end of the wait.
sample run(const fs::path& dir, const std::vector<std::string>& argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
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
          seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime)};
}

// Drops the cached pages of each file, as a cold run needs them; returns how
// many of their pages the system still holds afterwards, and of how many.
std::pair<std::size_t, std::size_t> drop_cache(const std::vector<fs::path>& files) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t held = 0;
  std::size_t pages = 0;
  for (const fs::path& file : files) {
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) continue;
    struct stat status {};
    fstat(fd, &status);
    const auto size = static_cast<std::size_t>(status.st_size);
    // Only clean pages can be dropped.
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (size > 0) {
      void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) {
        std::vector<unsigned char> resident((size + page - 1) / page);
        if (mincore(map, size, resident.data()) == 0) {
          for (const unsigned char r : resident) held += r & 1;
          pages += resident.size();
        }
        munmap(map, size);
      }
    }
    close(fd);
  }
  return {held, pages};
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  return files;
}

// One run of a pair: what it runs, the files a cold run has dropped, and the
// output it leaves, removed after it.
struct contender {
  const char* name;
  std::vector<std::string> argv;
  std::vector<fs::path> inputs;
  fs::path output;
};

// Ours and its baseline, timed in the same round; the aim is the ratio of
// the two that ours should stay within.
struct pairing {
  contender ours;
  contender baseline;
  double aim;
};

struct timings {
  std::vector<sample> ours, baseline;
};

// What the cold runs' drops left in memory, over all of them.
struct drop_tally {
  std::size_t held = 0;
  std::size_t pages = 0;
};

sample timed(const fs::path& dir, const contender& c, bool cold, drop_tally& tally) {
  sync();
  if (cold) {
    const auto [held, pages] = drop_cache(c.inputs);
    tally.held += held;
    tally.pages += pages;
  }
  const sample s = run(dir, c.argv);
  if (!c.output.empty()) fs::remove_all(c.output);
  return s;
}

// Packs the workload in dir and unpacks it once, for cp -r to copy; leaves
// QUENTARO.GBA, core.bin and the folder `folder`, and removes the inputs.
void make_workload(const fs::path& dir, const workload& w, const std::string& pack,
                   const std::string& unpack) {
  const fs::path in = dir / "in";
  fs::create_directories(in);
  write_file(in / "core.bin", 256 * KiB, 1);
  write_file(in / "ipl.rom", 4 * KiB, 2);
  std::ofstream config(in / "QUENTARO.CFG");
  config << "CORE: core.bin\nIPLROM: ipl.rom\n";
  for (int k = 0; k < w.titles; ++k) {
    config << "TITLE: Title " << k << "\nA: SPACE\n";
    for (int i = 0; i < w.tapes_per_title; ++i) {
      const std::string name = "tape-" + std::to_string(k) + "-" + std::to_string(i);
      write_file(in / name, w.tape_size, 100 + k * 16 + i);
      config << "TAPEIMG: " << name << "\n";
    }
  }
  config.close();
  run(in, {pack});
  fs::rename(in / "QUENTARO.GBA", dir / "QUENTARO.GBA");
  fs::rename(in / "core.bin", dir / "core.bin");
  fs::remove_all(in);
  run(dir, {unpack, "--core", "core.bin", "QUENTARO.GBA", "folder"});
}

std::vector<double> wall_of(const std::vector<sample>& samples) {
  std::vector<double> wall;
  for (const sample& s : samples) wall.push_back(s.seconds);
  return wall;
}

std::vector<double> cpu_of(const std::vector<sample>& samples) {
  std::vector<double> cpu;
  for (const sample& s : samples) cpu.push_back(s.cpu_seconds);
  return cpu;
}

void print_row(const std::string& workload, const char* cache, const pairing& p, const timings& t) {
  std::vector<double> ratios;
  std::vector<double> cpu_ratios;
  int within = 0;
  for (std::size_t i = 0; i < t.ours.size(); ++i) {
    ratios.push_back(t.ours[i].seconds / t.baseline[i].seconds);
    cpu_ratios.push_back(t.ours[i].cpu_seconds / t.baseline[i].cpu_seconds);
    within += ratios.back() <= p.aim ? 1 : 0;
  }
  std::printf(
      "%-24s %-5s %-16s %8.1f %6.1f  %-16s %8.1f %6.1f  %6.3f %6.3f %6.3f  %4.2f %2d/%-2zu %6.3f\n",
      workload.c_str(), cache, p.ours.name, median(wall_of(t.ours)) * 1e3,
      median(cpu_of(t.ours)) * 1e3, p.baseline.name, median(wall_of(t.baseline)) * 1e3,
      median(cpu_of(t.baseline)) * 1e3, median(ratios), quantile(ratios, 0), quantile(ratios, 1),
      p.aim, within, ratios.size(), median(cpu_ratios));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s QUENTARO-PACK QUENTARO-LIST QUENTARO-UNPACK [ROUNDS]\n",
                 argv[0]);
    return 2;
  }
  const std::string pack = fs::absolute(argv[1]).string();
  const std::string list = fs::absolute(argv[2]).string();
  const std::string unpack = fs::absolute(argv[3]).string();
  const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;

  const fs::path root = make_bench_root("quentaro-read-bench");
  if (root.empty()) return 1;

  std::printf(
      "In %s, %ld cores: %d rounds after a warm-up. Each round runs ours and its\n"
      "baseline one after the other, the order turned each round. Warm: the files\n"
      "in memory. Cold: the cached pages of each run's inputs dropped before it\n"
      "(posix_fadvise POSIX_FADV_DONTNEED). Median wall and CPU (user + system)\n"
      "times in ms; ratio: ours over the baseline in each round, its median, least\n"
      "and greatest, and the rounds within the aim; cpu ratio: the median of the\n"
      "same ratio of CPU times. Load average (1 minute) at the start: %.1f.\n\n",
      root.c_str(), sysconf(_SC_NPROCESSORS_ONLN), rounds, load_average());
  std::printf("%-24s %-5s %-16s %8s %6s  %-16s %8s %6s  %6s %6s %6s  %4s %-6s %s\n", "workload",
              "cache", "ours", "wall", "cpu", "baseline", "wall", "cpu", "median", "min", "max",
              "aim", "within", "cpu ratio");
  drop_tally tally;
  int n = 0;
  for (const workload& w : workloads) {
    const fs::path dir = root / std::to_string(n++);
    make_workload(dir, w, pack, unpack);
    const fs::path image = dir / "QUENTARO.GBA";
    const pairing pairs[] = {
        {{"quentaro-list", {list, "QUENTARO.GBA"}, {image}, {}},
         {"cat > /dev/null", {"cat", "QUENTARO.GBA"}, {image}, {}},
         1.15},
        {{"quentaro-unpack",
          {unpack, "--core", "core.bin", "QUENTARO.GBA", "out"},
          {image, dir / "core.bin"},
          dir / "out"},
         {"cp -r", {"cp", "-r", "folder", "copy"}, files_in(dir / "folder"), dir / "copy"},
         1.3},
    };
    for (const bool cold : {false, true}) {
      timings t[2];
      // Round 0 is the warm-up. The pairs take turns too, so that neither
      // always follows the other's writes.
      for (int round = 0; round <= rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
          const int which = (round + turn) % 2;
          const pairing& p = pairs[which];
          const bool ours_first = round % 2 == 0;
          const sample first = timed(dir, ours_first ? p.ours : p.baseline, cold, tally);
          const sample second = timed(dir, ours_first ? p.baseline : p.ours, cold, tally);
          if (round == 0) continue;
          t[which].ours.push_back(ours_first ? first : second);
          t[which].baseline.push_back(ours_first ? second : first);
        }
      }
      const char* cache = cold ? "cold" : "warm";
      for (int which = 0; which < 2; ++which) print_row(w.name, cache, pairs[which], t[which]);
    }
    fs::remove_all(dir);
  }
  fs::remove_all(root);
  std::printf("\nLoad average (1 minute) at the end: %.1f.\n", load_average());
  std::printf("Cold runs: %zu of %zu pages of their inputs still held after the drop (%.2f%%).\n",
              tally.held, tally.pages,
              tally.pages == 0 ? 0.0 : 100.0 * static_cast<double>(tally.held) / tally.pages);
  return 0;
}
