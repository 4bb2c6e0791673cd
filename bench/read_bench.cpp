// The benchmark of reading an image back: quentaro-list against cat of the
// image into /dev/null, and quentaro-unpack --core against cp -r of the
// folder it makes, on a full cartridge and on an image of 1 GiB, with the
// files in memory (warm) and with their cached pages dropped before each run
// (cold). Median wall times, their ratio, and the quartiles of the ratio
// within a round. It prints figures and never fails on time.
// Usage: quentaro-read-bench QUENTARO-PACK QUENTARO-LIST QUENTARO-UNPACK [ROUNDS]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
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

// Runs argv in dir with standard output to /dev/null; the wall time, from
// before the fork to the end of the wait.
double run(const fs::path& dir, const std::vector<std::string>& argv) {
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
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed with status %d\n", argv[0].c_str(), status);
    std::exit(1);
  }
  return std::chrono::duration<double>(end - start).count();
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

// One of the four runs of a round: what it runs, the files a cold run has
// dropped, and the output it leaves, removed after it.
struct contender {
  std::vector<std::string> argv;
  std::vector<fs::path> inputs;
  fs::path output;
};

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

void print_row(const std::string& name, const char* cache, const char* ours, const char* baseline,
               const std::vector<double>& mine, const std::vector<double>& theirs) {
  std::vector<double> round_ratios;
  for (std::size_t i = 0; i < mine.size(); ++i) round_ratios.push_back(mine[i] / theirs[i]);
  const double tm = median(mine);
  const double tt = median(theirs);
  std::printf("%-24s %-5s %-16s %9.2f  %-16s %9.2f %7.3f %7.3f-%-7.3f\n", name.c_str(), cache, ours,
              tm * 1e3, baseline, tt * 1e3, tm / tt, quantile(round_ratios, 0.25),
              quantile(round_ratios, 0.75));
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
      "In %s: %d rounds after a warm-up, interleaved; median wall times in ms.\n"
      "Warm: the files in memory. Cold: the cached pages of each run's inputs\n"
      "dropped before it (posix_fadvise POSIX_FADV_DONTNEED). Ratio: ours over\n"
      "the baseline; round quartiles: of that ratio within each round.\n\n",
      root.c_str(), rounds);
  std::printf("%-24s %-5s %-16s %9s  %-16s %9s %7s %15s\n", "workload", "cache", "ours", "ms",
              "baseline", "ms", "ratio", "round quartiles");
  std::size_t held = 0;
  std::size_t dropped = 0;
  int n = 0;
  for (const workload& w : workloads) {
    const fs::path dir = root / std::to_string(n++);
    make_workload(dir, w, pack, unpack);
    const fs::path image = dir / "QUENTARO.GBA";
    const std::vector<fs::path> folder = files_in(dir / "folder");
    const contender contenders[] = {
        {{list, "QUENTARO.GBA"}, {image}, {}},
        {{"cat", "QUENTARO.GBA"}, {image}, {}},
        {{unpack, "--core", "core.bin", "QUENTARO.GBA", "out"},
         {image, dir / "core.bin"},
         dir / "out"},
        {{"cp", "-r", "folder", "copy"}, folder, dir / "copy"},
    };
    for (const bool cold : {false, true}) {
      std::vector<double> wall[4];
      // Runs interleaved, the order turning each round so that none always
      // follows the same one; round 0 is the warm-up.
      for (int round = 0; round <= rounds; ++round) {
        for (int turn = 0; turn < 4; ++turn) {
          const int which = (round + turn) % 4;
          const contender& c = contenders[which];
          sync();
          if (cold) {
            const auto [h, p] = drop_cache(c.inputs);
            held += h;
            dropped += p;
          }
          const double seconds = run(dir, c.argv);
          if (!c.output.empty()) fs::remove_all(c.output);
          if (round > 0) wall[which].push_back(seconds);
        }
      }
      const char* cache = cold ? "cold" : "warm";
      print_row(w.name, cache, "quentaro-list", "cat > /dev/null", wall[0], wall[1]);
      print_row(w.name, cache, "quentaro-unpack", "cp -r", wall[2], wall[3]);
    }
    fs::remove_all(dir);
  }
  fs::remove_all(root);
  std::printf("\nCold runs: %zu of %zu pages of their inputs still held after the drop (%.2f%%).\n",
              held, dropped, dropped == 0 ? 0.0 : 100.0 * static_cast<double>(held) / dropped);
  return 0;
}
