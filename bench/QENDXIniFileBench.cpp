// Reading and writing a 10 MiB INI settings file (1,000 sections of 100 entries) beside baselines
// in the same run:
//   reading: the inih library parsing the same file into a std::unordered_map (when the program is
//   built with KORVANE_HAVE_INIH and linked with inih), and always a minimal std::getline parser
//   into the same kind of map;
//   writing: one std::ofstream write of the same bytes.
// Each read builds and frees its settings inside the timed loop, for the library and the baselines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_map>

#include "KorvaneBenchSupport.h"
#include "QENDXIniFileReader.h"
#include "QENDXIniFileWriter.h"
#include "QENDXKeyValueConfigFile.h"

#ifdef KORVANE_HAVE_INIH
#include <ini.h>
#endif

namespace
{
namespace fs = std::filesystem;

constexpr int kSections = 1000;
constexpr int kEntries = 100;
constexpr std::size_t kValueBytes = 93; // makes lines of about 105 bytes and a file of 10 MiB

using BaselineMap = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;

// The benchmark's files, in a directory of its own removed at exit.
struct Files
{
  Files()
  {
    std::string pattern = (fs::temp_directory_path() / "korvane-ini-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    input = dir / "input.ini";
    output = dir / "output.ini";
    std::string text;
    text.reserve(static_cast<std::size_t>(kSections) * kEntries * 110);
    char buffer[64];
    for (int s = 0; s < kSections; ++s) {
      std::snprintf(buffer, sizeof buffer, "[Section%04d]\n", s);
      text += buffer;
      for (int e = 0; e < kEntries; ++e) {
        std::snprintf(buffer, sizeof buffer, "entry%03d=\"value-%04d-%03d-", e, s, e);
        text += buffer;
        text.append(kValueBytes - 15, 'x');
        text += "\"\n";
      }
    }
    bytes = text;
    std::ofstream(input, std::ios::binary) << text;
  }
  ~Files()
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir, input, output;
  std::string bytes;
};

const Files& TheFiles()
{
  static const Files files;
  return files;
}

std::size_t CountEntries(const SETTINGS_MAP& settings)
{
  std::size_t n = 0;
  for (const auto& entry : settings)
    if (const SETTINGS_MAP* section = entry.second->GetSection()) n += section->size();
  return n;
}

void BM_Read_Library(benchmark::State& state)
{
  const Files& files = TheFiles();
  const QENDXUnicodeString path(files.input.c_str());
  const QENDXIniFileReader reader;
  std::size_t entries = 0;
  for (auto _ : state) {
    QENDXKeyValueConfigFile config;
    if (config.SetSettingsFile(path, QENDXKeyValueConfigFile::READ) != S_OK)
      state.SkipWithError("open failed");
    config.ReadSettingsFromFile(reader);
    entries = CountEntries(config.GetRootSettings());
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes.size()));
}
BENCHMARK(BM_Read_Library)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader alone on an open stream, its records freed by the caller: the cost of adopting the
// records in QENDXKeyValueConfigFile is the difference with BM_Read_Library.
void BM_Read_ReaderOnly(benchmark::State& state)
{
  const Files& files = TheFiles();
  const QENDXIniFileReader reader;
  std::size_t entries = 0;
  for (auto _ : state) {
    std::fstream file(files.input, std::ios::in);
    SETTINGS_MAP settings;
    reader.ReadSettingsFromFile(file, settings);
    entries = CountEntries(settings);
    QENDXKeyValueConfigFile::DeleteSettingRecords(settings);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes.size()));
}
BENCHMARK(BM_Read_ReaderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KORVANE_HAVE_INIH
#if INI_HANDLER_LINENO
int InihHandler(void* user, const char* section, const char* name, const char* value, int)
#else
int InihHandler(void* user, const char* section, const char* name, const char* value)
#endif
{
  auto& map = *static_cast<BaselineMap*>(user);
  map[section].try_emplace(name, value);
  return 1;
}

void BM_Read_Baseline_Inih(benchmark::State& state)
{
  const Files& files = TheFiles();
  std::size_t entries = 0;
  for (auto _ : state) {
    BaselineMap map;
    if (ini_parse(files.input.c_str(), InihHandler, &map) != 0) state.SkipWithError("inih failed");
    entries = 0;
    for (const auto& s : map) entries += s.second.size();
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes.size()));
}
BENCHMARK(BM_Read_Baseline_Inih)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The least a line reader can do: std::getline, a header test, one cut at "=".
void BM_Read_Baseline_Getline(benchmark::State& state)
{
  const Files& files = TheFiles();
  std::size_t entries = 0;
  for (auto _ : state) {
    BaselineMap map;
    std::ifstream in(files.input);
    std::string line;
    std::unordered_map<std::string, std::string>* section = nullptr;
    while (std::getline(in, line)) {
      if (!line.empty() && line.front() == '[' && line.back() == ']')
        section = &map[line.substr(1, line.size() - 2)];
      else if (const std::size_t eq = line.find('='); section && eq != std::string::npos)
        section->try_emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    entries = 0;
    for (const auto& s : map) entries += s.second.size();
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes.size()));
}
BENCHMARK(BM_Read_Baseline_Getline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Write_Library(benchmark::State& state)
{
  const Files& files = TheFiles();
  QENDXKeyValueConfigFile source;
  source.SetSettingsFile(QENDXUnicodeString(files.input.c_str()), QENDXKeyValueConfigFile::READ);
  source.ReadSettingsFromFile(QENDXIniFileReader());
  const QENDXUnicodeString out(files.output.c_str());
  const QENDXIniFileWriter writer;
  for (auto _ : state) {
    QENDXKeyValueConfigFile config(source);
    if (config.SetSettingsFile(out, QENDXKeyValueConfigFile::WRITE) != S_OK)
      state.SkipWithError("open failed");
    config.WriteSettingsToFile(writer);
  }
  const std::uintmax_t written = fs::file_size(files.output);
  if (written != files.bytes.size()) state.SkipWithError("written size differs from the input");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}
BENCHMARK(BM_Write_Library)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Write_Baseline_Ofstream(benchmark::State& state)
{
  const Files& files = TheFiles();
  for (auto _ : state) {
    std::ofstream out(files.output, std::ios::binary | std::ios::trunc);
    out.write(files.bytes.data(), static_cast<std::streamsize>(files.bytes.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes.size()));
}
BENCHMARK(BM_Write_Baseline_Ofstream)->Unit(benchmark::kMillisecond)->UseRealTime();

// A ratio line for each library figure against its baselines.
void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  const double mib = static_cast<double>(TheFiles().bytes.size()) / (1024.0 * 1024.0);
  const auto print = [&](const char* library, const char* baseline) {
    const korvanebench::Figure* l = reporter.Find(library);
    const korvanebench::Figure* b = reporter.Find(baseline);
    if (!l || !b || b->time <= 0.0) return;
    std::printf(
        "%-30s %8.2f ms (%7.1f MiB/s)  baseline %-36s %8.2f ms (%7.1f MiB/s)  ratio %.2fx\n",
        library, l->time, mib / (l->time / 1000.0), baseline, b->time, mib / (b->time / 1000.0),
        l->time / b->time);
  };
  print("BM_Read_Library/real_time", "BM_Read_Baseline_Inih/real_time");
  print("BM_Read_ReaderOnly/real_time", "BM_Read_Baseline_Inih/real_time");
  print("BM_Read_Library/real_time", "BM_Read_Baseline_Getline/real_time");
  print("BM_Write_Library/real_time", "BM_Write_Baseline_Ofstream/real_time");
}
} // namespace

int main(int argc, char** argv) { return korvanebench::RunBenchmarks(argc, argv, PrintRatios); }
