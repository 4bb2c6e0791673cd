// What the benchmarks share: their workloads' shape, patterned input files,
// the quantiles of a set of timings, a folder of their own to work in, and
// how busy the machine is.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct workload {
  std::string name;
  int titles;
  int tapes_per_title;
  std::size_t tape_size;
};

inline constexpr std::size_t KiB = 1024;
inline constexpr std::size_t MiB = 1024 * KiB;

// `size` bytes of a pattern of its own for each seed, at `path`.
inline void write_file(const std::filesystem::path& path, std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

inline double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

inline double median(const std::vector<double>& values) { return quantile(values, 0.5); }

// A new folder of the benchmark's own under the system's temporary folder,
// its name beginning `prefix`; empty when it cannot be made.
inline std::filesystem::path make_bench_root(const char* prefix) {
  std::string name =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(name.data()) == nullptr) return {};
  return name;
}

// How busy the machine is with others' work too: the load average of the
// last minute, or -1.
inline double load_average() {
  double load = 0;
  return getloadavg(&load, 1) == 1 ? load : -1;
}
