// Archives, compression, XML sniffing and XSL transforms of QENDXFileServices, each beside the
// command-line tool that does the same work, in the same run:
//   Archive  ArchiveFiles + ExtractFilesFromArchive of 100 files, level 6, beside zip -6 -j + unzip
//   Gzip     CompressFile + UncompressFile of one file, level 6, beside gzip -6 + gunzip -k
//   Sniff    GetXMLComponent on a file holding none of the four texts, beside grep -c -F of them
//   XSLT     XSLTransform of a document with an indenting stylesheet, beside xsltproc
// Data sizes in MB (defaults in brackets): KORVANE_BENCH_ARCHIVE_MB [200], KORVANE_BENCH_GZIP_MB
// [200], KORVANE_BENCH_SNIFF_MB [1024], KORVANE_BENCH_XSLT_MB [50]. The data lives in a temporary
// directory (TMPDIR) removed at the end. The tools' times include starting them (a few ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXFileServices.h"
#include "QENDXUnicodeString.h"

namespace fs = std::filesystem;

namespace
{

// Reads a size in MB from the environment and returns it in bytes. An unset variable, text that
// does not start with a number, zero and a negative number all give the fallback. The shift by 20
// multiplies by 1,048,576, so 200 becomes 209,715,200.
std::size_t SizeMB(const char* variable, std::size_t fallback)
{
  const char* v = std::getenv(variable);
  const long n = v ? std::strtol(v, nullptr, 10) : 0;
  return (n > 0 ? static_cast<std::size_t>(n) : fallback) << 20;
}

// The first call picks the directory, deletes whatever an earlier run left under the same fixed
// name and creates it empty; later calls only return the path. An empty TMPDIR counts as unset.
const fs::path& Work()
{
  static const fs::path dir = [] {
    const char* t = std::getenv("TMPDIR");
    fs::path p = fs::path(t && *t ? t : "/tmp") / "korvane-archive-bench";
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

// Text that compresses like product data (about 3 to 1): words and numbers in lines.
std::string MakeText(std::size_t bytes, unsigned seed)
{
  static const char* const kWords[] = {
      "FACE",          "EDGE_CURVE", "VERTEX_POINT", "CARTESIAN_POINT",
      "ORIENTED_EDGE", "B_SPLINE",   "AXIS2",        "DIRECTION"};
  std::mt19937 rng(seed);
  std::string s;
  // The loop stops at the first line that reaches the wanted size, so the text can overshoot by
  // nearly one line; the extra 128 bytes, the size of the line buffer, keep that from
  // reallocating.
  s.reserve(bytes + 128);
  while (s.size() < bytes) {
    char line[128];
    std::snprintf(line, sizeof line, "#%u=%s('',(%.6f,%u));\n",
                  static_cast<unsigned>(rng() % 1000000), kWords[rng() % 8],
                  static_cast<double>(rng() % 200000) / 7.0, static_cast<unsigned>(rng() % 9973));
    s += line;
  }
  // Cuts the overshoot, if need be in the middle of a line, so that the size is exact.
  s.resize(bytes);
  return s;
}

void WriteFile(const fs::path& p, const std::string& bytes)
{
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file can be read as soon as the function returns.
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int Shell(const std::string& command)
{
  // Returns the raw status from std::system, which callers compare only with 0. The output is
  // discarded so that the tools don't write into the benchmark's report.
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// --- Archive ------------------------------------------------------------------------------------

const std::vector<std::string>& ArchiveInputs()
{
  static const std::vector<std::string> files = [] {
    // The total is spread evenly over the 100 files: 200 MB gives 2,097,152 bytes each.
    const std::size_t each = SizeMB("KORVANE_BENCH_ARCHIVE_MB", 200) / 100;
    fs::create_directories(Work() / "archive-in");
    std::vector<std::string> out;
    for (int i = 0; i < 100; ++i) {
      const fs::path p = Work() / "archive-in" / ("part" + std::to_string(i) + ".stp");
      // The file's index is the seed, so the files differ from one another but are the same in
      // every run.
      WriteFile(p, MakeText(each, static_cast<unsigned>(i)));
      out.push_back(p.string());
    }
    return out;
  }();
  return files;
}

void BM_Archive_Library(benchmark::State& state)
{
  QENListValQENUnicodeString files;
  // The first call to ArchiveInputs writes the files. Making it here, ahead of the loop, keeps
  // that work out of the measured time; the baseline does the same.
  for (const auto& f : ArchiveInputs()) files.Append(QENUnicodeString(f.c_str()));
  const fs::path archive = Work() / "lib.zip", out = Work() / "lib-out";
  for (auto _ : state) {
    // Each round starts without the previous archive and output. This clearing is timed, but the
    // baseline does the same clearing inside its own loop.
    fs::remove(archive);
    fs::remove_all(out);
    fs::create_directories(out);
    QENListValQENUnicodeString extracted;
    if (QENDXFileServices::ArchiveFiles(QENUnicodeString(archive.c_str()), files, 6) != S_OK ||
        QENDXFileServices::ExtractFilesFromArchive(
            QENUnicodeString(archive.c_str()), QENUnicodeString(out.c_str()), extracted) != S_OK)
      state.SkipWithError("library archive round trip failed");
  }
}

void BM_Archive_Baseline(benchmark::State& state)
{
  std::string list;
  // Every path brings its own leading space, so the list can be appended straight after the
  // archive's name in the zip command.
  for (const auto& f : ArchiveInputs()) list += " " + f;
  const fs::path archive = Work() / "tool.zip", out = Work() / "tool-out";
  for (auto _ : state) {
    fs::remove(archive);
    fs::remove_all(out);
    fs::create_directories(out);
    // With -j the entries are stored without their directories, so unzip puts all the parts
    // directly into the output directory. The -o lets it overwrite without asking, as nobody is
    // there to answer.
    if (Shell("zip -q -6 -j " + archive.string() + list) != 0 ||
        Shell("unzip -q -o " + archive.string() + " -d " + out.string()) != 0)
      state.SkipWithError("zip/unzip failed");
  }
}

// --- Gzip ---------------------------------------------------------------------------------------

const std::string& GzipContent()
{
  // Built once and shared by both gzip benchmarks, so they compress identical bytes.
  static const std::string content = MakeText(SizeMB("KORVANE_BENCH_GZIP_MB", 200), 99);
  return content;
}

void BM_Gzip_Library(benchmark::State& state)
{
  const fs::path file = Work() / "lib.stp";
  // The round trip relies on CompressFile leaving its result under the input's name with ".gz"
  // added, since that is the path handed to UncompressFile.
  const QENUnicodeString path(file.c_str()), gz((file.string() + ".gz").c_str());
  for (auto _ : state) {
    // The input is written afresh for each round with the clock stopped, so only compressing and
    // uncompressing are measured.
    state.PauseTiming();
    WriteFile(file, GzipContent());
    state.ResumeTiming();
    if (QENDXFileServices::CompressFile(path, 6) != S_OK ||
        QENDXFileServices::UncompressFile(gz, QENUnicodeString()) != S_OK)
      state.SkipWithError("library gzip round trip failed");
  }
}

void BM_Gzip_Baseline(benchmark::State& state)
{
  const fs::path file = Work() / "tool.stp";
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(file, GzipContent());
    // gunzip -k keeps the compressed file, so the one from the previous round is removed here,
    // outside the measured time.
    fs::remove(file.string() + ".gz");
    state.ResumeTiming();
    // gzip replaces tool.stp with tool.stp.gz, and gunzip then recreates tool.stp from it. The
    // second command runs only if the first succeeded.
    if (Shell("gzip -6 -f " + file.string()) != 0 ||
        Shell("gunzip -k -f " + file.string() + ".gz") != 0)
      state.SkipWithError("gzip/gunzip failed");
  }
}

// --- Sniff --------------------------------------------------------------------------------------

const fs::path& SniffFile()
{
  static const fs::path file = [] {
    const fs::path p = Work() / "big.xml";
    const std::size_t total = SizeMB("KORVANE_BENCH_SNIFF_MB", 1024);
    // The text comes close to the four searched strings without containing one: <Model> instead of
    // <PlantModel, <Object3D instead of <XmObject3D>, schema="P3" instead of CompSchema="P3D".
    std::string chunk = "<?xml version=\"1.0\"?>\n<Model>\n";
    std::mt19937 rng(7);
    while (chunk.size() < (8u << 20))
      chunk += "  <Part id=\"" + std::to_string(rng()) +
               "\" kind=\"Plant\" schema=\"P3\"><Object3D x=\"" + std::to_string(rng() % 1000) +
               "\"/></Part>\n";
    std::ofstream out(p, std::ios::binary);
    // One block of just over 8 MiB is written repeatedly, which is cheaper than generating the
    // whole file. The last write is cut to what remains: for 1024 MB the 128th block is shortened
    // to land on the exact size.
    for (std::size_t written = 0; written < total; written += chunk.size())
      out.write(chunk.data(),
                static_cast<std::streamsize>(std::min(chunk.size(), total - written)));
    return p;
  }();
  return file;
}

void BM_Sniff_Library(benchmark::State& state)
{
  const QENUnicodeString path(SniffFile().c_str());
  for (auto _ : state) {
    QENUnicodeString kind;
    // E_FAIL is the expected answer here, because the file holds none of the texts; any other
    // result marks the run as failed.
    if (QENDXFileServices::GetXMLComponent(path, kind) != E_FAIL)
      state.SkipWithError("found a kind");
  }
}

void BM_Sniff_Baseline(benchmark::State& state)
{
  const std::string command = "grep -c -F -e '<PlantModel' -e '<XmObject3D>' -e '<KwantXML' "
                              "-e 'CompSchema=\"P3D\"' " +
                              SniffFile().string();
  // With no line matching, grep has to read the file to its end. Its exit status is not checked,
  // because 1 is the normal outcome.
  for (auto _ : state) Shell(command); // grep exits 1: no line matched
}

// --- XSLT ---------------------------------------------------------------------------------------

const fs::path& XsltInput()
{
  static const fs::path file = [] {
    const fs::path p = Work() / "doc.xml";
    const std::size_t total = SizeMB("KORVANE_BENCH_XSLT_MB", 50);
    std::mt19937 rng(3);
    std::ofstream out(p, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<assembly>\n";
    std::size_t written = 0;
    // Only the part lines count towards the total, and they are written whole, so the file ends up
    // slightly larger than asked.
    while (written < total) {
      std::string line = "  <part id=\"" + std::to_string(rng()) + "\" name=\"Bracket-" +
                         std::to_string(rng() % 10000) + "\"><mass>" +
                         std::to_string(rng() % 5000) +
                         "</mass><material>Steel</material></part>\n";
      written += line.size();
      out << line;
    }
    out << "</assembly>\n";
    // The stylesheet is written along with the document, so doc.xsl exists only once XsltInput has
    // run. It turns a part named Bracket-5 with mass 12 into <p n='Bracket-5' m='12'>Steel</p>.
    WriteFile(Work() / "doc.xsl",
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
              "<xsl:output method='xml' indent='yes'/>"
              "<xsl:template match='/assembly'><parts><xsl:for-each select='part'>"
              "<p n='{@name}' m='{mass}'><xsl:value-of select='material'/></p>"
              "</xsl:for-each></parts></xsl:template></xsl:stylesheet>");
    return p;
  }();
  return file;
}

void BM_XSLT_Library(benchmark::State& state)
{
  const QENDXUnicodeString in(XsltInput().c_str()), xsl((Work() / "doc.xsl").c_str()),
      out((Work() / "lib-out.xml").c_str());
  for (auto _ : state)
    if (QENDXFileServices::XSLTransform(in, xsl, out) != S_OK)
      state.SkipWithError("transform failed");
}

void BM_XSLT_Baseline(benchmark::State& state)
{
  // Building this string calls XsltInput, so the document and the stylesheet are on disk before
  // the timed loop starts.
  const std::string command = "xsltproc -o " + (Work() / "tool-out.xml").string() + " " +
                              (Work() / "doc.xsl").string() + " " + XsltInput().string();
  XsltInput();
  for (auto _ : state)
    if (Shell(command) != 0) state.SkipWithError("xsltproc failed");
}

// Wall-clock time is needed because the tools work in child processes, whose CPU time is not
// counted as this process's own. The three iterations and the real-time setting both become part
// of the reported name, which main has to match.
#define KORVANE_FILE_BENCH(name)                                                                   \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
KORVANE_FILE_BENCH(BM_Archive_Library);
KORVANE_FILE_BENCH(BM_Archive_Baseline);
KORVANE_FILE_BENCH(BM_Gzip_Library);
KORVANE_FILE_BENCH(BM_Gzip_Baseline);
KORVANE_FILE_BENCH(BM_Sniff_Library);
KORVANE_FILE_BENCH(BM_Sniff_Baseline);
KORVANE_FILE_BENCH(BM_XSLT_Library);
KORVANE_FILE_BENCH(BM_XSLT_Baseline);

} // namespace

int main(int argc, char** argv)
{
  // The options are taken from the arguments before Initialize, which removes the flags it
  // recognises from argv.
  korvanebench::RecordingReporter reporter(korvanebench::ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-8s %14s %14s %8s\n", "work", "library ms", "baseline ms", "ratio");
  for (const char* work : {"Archive", "Gzip", "Sniff", "XSLT"}) {
    // Must agree with KORVANE_FILE_BENCH: the full name is, for example,
    // BM_Gzip_Library/iterations:3/real_time. If the macro changes and this does not, Find has no
    // such name to match.
    const std::string suffix = "/iterations:3/real_time";
    const korvanebench::Figure* lib =
        reporter.Find(std::string("BM_") + work + "_Library" + suffix);
    const korvanebench::Figure* base =
        reporter.Find(std::string("BM_") + work + "_Baseline" + suffix);
    // A pair of which one side has no figure, for instance because a filter left it out, gets no
    // row.
    if (!lib || !base) continue;
    const double l = lib->Nanoseconds() / 1e6, b = base->Nanoseconds() / 1e6;
    std::printf("%-8s %14.1f %14.1f %7.2fx\n", work, l, b, l / b);
  }
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing after the results have been
  // printed.
  fs::remove_all(Work(), ec);
  benchmark::Shutdown();
  return 0;
}
