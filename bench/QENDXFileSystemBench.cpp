// QENDXFileSystem beside its baselines: GetAbsolutePath + GetRelativePath on one million generated
// paths beside std::filesystem's lexically_normal + lexically_relative on the same strings, and a
// recursive Copy of a 10,000-file tree beside `cp -r` of the same tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KorvaneBenchSupport.h"
#include "QENDXFileSystem.h"

// POSIX leaves it to the program to declare this variable; it is handed to posix_spawnp so that cp
// runs with this process's environment.
extern char** environ;

namespace
{

namespace fs = std::filesystem;

// The row labels in main spell out "1M" and "10,000 files" as plain text, so they have to be
// changed by hand together with these constants.
constexpr std::size_t kPaths = 1000000;
constexpr int kDirs = 100;
constexpr int kFilesPerDir = 100;

// Pairs of (path, base): absolute bases two to five elements deep, relative paths with "." and
// ".." elements, a few absolute paths, a few trailing separators.
struct PathSet
{
  std::vector<std::string> paths, bases;
  std::vector<QENDXUnicodeString> upaths, ubases;

  PathSet()
  {
    // The fixed seed gives the same paths in every run. Adding, removing or reordering a draw
    // below changes all the data that follows it.
    std::mt19937 rng(17);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    paths.reserve(kPaths);
    bases.reserve(kPaths);
    for (std::size_t i = 0; i < kPaths; ++i) {
      std::string base;
      // The depth is drawn once, in the loop's initialiser, and lies between 2 and 5; a base looks
      // like /dir3/dir17.
      for (int d = 0, depth = 2 + pick(4); d < depth; ++d)
        base.append("/dir").append(std::to_string(pick(20)));
      // About one path in ten starts with /data and is therefore absolute.
      std::string path = pick(10) == 0 ? "/data" : "";
      for (int d = 0, depth = 1 + pick(5); d < depth; ++d) {
        const int kind = pick(8);
        // No separator is added while the path is still empty; otherwise every relative path would
        // turn into an absolute one.
        if (!path.empty()) path.push_back('/');
        if (kind == 0)
          path.append("..");
        else if (kind == 1)
          path.append(".");
        else
          path.append("part").append(std::to_string(pick(50)));
      }
      if (pick(16) == 0)
        path.push_back('/');
      else
        path.append("/model").append(std::to_string(i % 1000)).append(".stp");
      paths.push_back(std::move(path));
      bases.push_back(std::move(base));
    }
    // The library's strings are converted here, once, so that the conversion is not part of its
    // measured time. Index i names the same pair in all four vectors.
    for (std::size_t i = 0; i < kPaths; ++i) {
      upaths.emplace_back(std::string_view(paths[i]));
      ubases.emplace_back(std::string_view(bases[i]));
    }
  }
};

const PathSet& Paths()
{
  // Built at the first call, which both path benchmarks make before their timed loop.
  static const PathSet set;
  return set;
}

void BM_Paths_Library(benchmark::State& state)
{
  const PathSet& set = Paths();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPaths; ++i) {
      QENDXUnicodeString absolute = QENDXFileSystem::GetAbsolutePath(set.upaths[i], set.ubases[i]);
      QENDXUnicodeString relative = QENDXFileSystem::GetRelativePath(absolute, set.ubases[i]);
      benchmark::DoNotOptimize(relative);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPaths));
}

void BM_Paths_Baseline(benchmark::State& state)
{
  const PathSet& set = Paths();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPaths; ++i) {
      const fs::path base(set.bases[i]);
      // Joining an absolute path replaces the base. For base /dir1/dir2 and path
      // ../part3/model5.stp, the normal form is /dir1/part3/model5.stp, and the relative path from
      // the base is ../part3/model5.stp again.
      fs::path absolute = (base / fs::path(set.paths[i])).lexically_normal();
      fs::path relative = absolute.lexically_relative(base);
      benchmark::DoNotOptimize(relative);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPaths));
}

// A tree of kDirs directories with kFilesPerDir files of 1 KiB each, made once per program.
struct Tree
{
  fs::path root;
  fs::path source;

  Tree()
  {
    // The process id in the name keeps two runs at the same time from sharing a tree.
    root = fs::temp_directory_path() /
           std::string("korvane-copy-bench-").append(std::to_string(::getpid()));
    source = root / "src";
    const std::string content(1024, 'x');
    for (int d = 0; d < kDirs; ++d) {
      const fs::path dir = source / std::string("d").append(std::to_string(d));
      fs::create_directories(dir);
      for (int f = 0; f < kFilesPerDir; ++f) {
        if (FILE* out = std::fopen(
                (dir / std::string("f").append(std::to_string(f)).append(".dat")).c_str(), "wb"))
        {
          std::fwrite(content.data(), 1, content.size(), out);
          std::fclose(out);
        }
      }
    }
  }
  // The tree is a function-local static, so this runs after main has returned. The error_code
  // overload keeps a failed removal from throwing out of the destructor.
  ~Tree()
  {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Tree& CopyTree()
{
  // Created on first use, so a run filtered to the path benchmarks writes no files.
  static Tree tree;
  return tree;
}

void BM_Copy_Library(benchmark::State& state)
{
  Tree& tree = CopyTree();
  const fs::path target = tree.root / "dst";
  const QENDXUnicodeString from(tree.source.c_str()), to(target.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    // Both copies start from a missing target, and deleting the old one is not timed.
    fs::remove_all(target);
    state.ResumeTiming();
    if (!QENDXFileSystem::Copy(from, to)) state.SkipWithError("Copy failed");
  }
  state.SetItemsProcessed(state.iterations() * kDirs * kFilesPerDir);
}

void BM_Copy_Baseline(benchmark::State& state)
{
  Tree& tree = CopyTree();
  const fs::path target = tree.root / "dst";
  // These strings are not const because the argument array needs writable char pointers. They must
  // stay alive and unchanged while the loop uses argv.
  std::string from = tree.source.string(), to = target.string();
  char cp[] = "cp", r[] = "-r";
  char* const argv[] = {cp, r, from.data(), to.data(), nullptr};
  for (auto _ : state) {
    state.PauseTiming();
    // This matters for more than equal work: if the target directory existed, cp -r would copy
    // into dst/src instead of creating dst.
    fs::remove_all(target);
    state.ResumeTiming();
    pid_t pid = 0;
    int status = 0;
    // The order of the tests counts: waitpid needs the pid of a successful spawn, and the exit
    // code has a meaning only if the child ended normally. Waiting also reaps the child, so none
    // are left over between rounds.
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("cp -r failed");
  }
  state.SetItemsProcessed(state.iterations() * kDirs * kFilesPerDir);
}

// The iteration counts become part of the reported names, so changing one here means changing the
// strings in main's table too.
BENCHMARK(BM_Paths_Library)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Paths_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Copy_Library)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Copy_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-40s %14s %14s %8s\n", "workload", "library ms", "baseline ms", "ratio");
  const struct
  {
    const char* label;
    const char* library;
    const char* baseline;
  } rows[] = {
      {"GetAbsolutePath+GetRelativePath, 1M", "BM_Paths_Library/iterations:3",
       "BM_Paths_Baseline/iterations:3"},
      {"Copy of 10,000 files vs cp -r", "BM_Copy_Library/iterations:5",
       "BM_Copy_Baseline/iterations:5"},
  };
  // A row is printed only when both figures were found. The ratio is library over baseline, so a
  // value below 1 means that the library was faster.
  for (const auto& row : rows) {
    const korvanebench::Figure* lib = reporter.Find(row.library);
    const korvanebench::Figure* base = reporter.Find(row.baseline);
    if (!lib || !base) continue;
    std::printf("%-40s %14.1f %14.1f %7.2fx\n", row.label, lib->Nanoseconds() / 1e6,
                base->Nanoseconds() / 1e6, lib->Nanoseconds() / base->Nanoseconds());
  }
  benchmark::Shutdown();
  return 0;
}
