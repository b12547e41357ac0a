// One click's cost at buffer sizes from 64 KiB to 64 MiB, each beside the floor of the same
// run: a memcpy of the text's UTF-16 bytes into a buffer already touched.
//
//   tracepin_bench [--smoke] [--max-size=BYTES] [benchmark flags]
//
// --smoke runs the small sizes with few iterations and fails when a benchmark does not
// give the click's result. Without it every size runs five times and a table of medians
// against the targets follows the benchmark's own output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/SourceGenerator.h"
#include "host/files/SourceEncoding.h"
#include "host/services/Projects.h"
#include "host/services/ServicesCore.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/ProcessBindings.h"
#include "platformhost/SystemCodePage.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/RegularExpressions.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.Functions.h"
#include "source/Tracepin.Wizard.h"

using idehost::TEditBuffer;
using idehost::TServicesCore;

namespace {

constexpr size_t KiB = 1024;
constexpr size_t MiB = 1024 * KiB;
constexpr char16_t UnitFileName[] = u"C:\\Src\\Generated.pas";

// ---------------------------------------------------------------------------
// Texts, made once per size and kept for the whole run.

const std::string& UnitText(size_t size, TTextFlavour flavour) {
  static std::map<std::pair<size_t, TTextFlavour>, std::string> made;
  auto [entry, fresh] = made.try_emplace({size, flavour});
  if (fresh) entry->second = GenerateUnit(size, flavour);
  return entry->second;
}

const std::string& ProjectTextWithoutWords(size_t size) {
  static std::map<size_t, std::string> made;
  auto [entry, fresh] = made.try_emplace(size);
  if (fresh) entry->second = GenerateProjectSourceWithoutWords(size);
  return entry->second;
}

const char* FlavourName(TTextFlavour flavour) {
  return flavour == TTextFlavour::tfAscii ? "ascii" : "high5%";
}

// ---------------------------------------------------------------------------
// Results of this run: seconds per iteration and one click's peak, by benchmark and size.

// One call of a benchmark: the library first calls it with few iterations to find how many
// it needs, then once per repetition with that many.
struct TSample {
  int64_t Iterations;
  double Seconds;  // per iteration
};

struct TResults {
  std::vector<TSample> Samples;
  double PeakRatio = -1;  // negative: not measured

  // The median of the repetitions, without the library's probing calls.
  double Seconds() const;
};
std::map<std::string, std::map<size_t, TResults>> results;
std::vector<std::string> failures;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double TResults::Seconds() const {
  int64_t most = 0;
  for (const TSample& sample : Samples) most = std::max(most, sample.Iterations);
  std::vector<double> repetitions;
  for (const TSample& sample : Samples)
    if (sample.Iterations == most) repetitions.push_back(sample.Seconds);
  return Median(repetitions);
}

constexpr char FloorName[] = "Floor/memcpy_utf16";
constexpr char FileFloorName[] = "Floor/memcpy_utf8_file";
constexpr char OpenPrefix[] = "Open/";

// Opening a file is judged by a memcpy of the file's bytes, a click by one of its text's UTF-16.
const char* FloorOf(const std::string& name) {
  return name.starts_with(OpenPrefix) || name == FileFloorName ? FileFloorName : FloorName;
}

double FloorSeconds(size_t size, const std::string& name = FloorName) {
  return results[FloorOf(name)][size].Seconds();
}

bool IsFloor(const std::string& name) {
  return name == FloorName || name == FileFloorName;
}

// Marks the benchmark as failed: it did not give the click's result, so its time says nothing.
void Fail(benchmark::State& state, const std::string& name, const std::string& why) {
  failures.push_back(name + ": " + why);
  state.SkipWithError(failures.back().c_str());
}

using TClock = std::chrono::steady_clock;

// Keeps the time of one call of a benchmark, with the ratio to its floor as a counter of the
// same run.
void RecordTime(benchmark::State& state, const std::string& name, size_t bytes, TClock::duration elapsed) {
  const double perIteration =
      std::chrono::duration<double>(elapsed).count() / static_cast<double>(state.iterations());
  results[name][bytes].Samples.push_back({static_cast<int64_t>(state.iterations()), perIteration});
  if (const double floor = FloorSeconds(bytes, name); floor > 0)
    state.counters["floor_ratio"] = perIteration / floor;
  state.counters["ns_per_byte"] = perIteration * 1e9 / static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Times the body over the state's loop, with a clock of our own.
void TimedLoop(benchmark::State& state, const std::string& name, size_t bytes,
               const std::function<void()>& body) {
  const auto start = TClock::now();
  for (auto _ : state) body();
  RecordTime(state, name, bytes, TClock::now() - start);
}

// The most bytes one run of Body holds at once beyond what was held before it.
size_t PeakOf(const std::function<void()>& body) {
  const size_t before = LiveAllocatedBytes();
  ResetAllocationPeak();
  body();
  return PeakAllocatedBytes() - before;
}

void RecordPeak(benchmark::State& state, const std::string& name, size_t bytes, size_t peak) {
  const double ratio = static_cast<double>(peak) / static_cast<double>(bytes);
  results[name][bytes].PeakRatio = ratio;
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_ratio"] = ratio;
}

// ---------------------------------------------------------------------------
// The IDE in-process with one unit open, the cursor or the block on its last line.

class TOpenUnit {
 public:
  TOpenUnit(size_t size, TTextFlavour flavour) : text_(UnitText(size, flavour)) {
    buffer_ = host_.OpenText(UnitFileName, text_);
    lastLine_ = CountLines(text_);
    buffer_->SetCursor({LastLineCursorCol, lastLine_});
  }

  TServicesCore& Host() { return host_; }
  TProcessBindings& Bindings() { return bindings_; }
  TEditBuffer& Buffer() { return *buffer_; }
  ComPtr<IOTASourceEditor> SourceEditor() const { return buffer_; }
  void SelectLastIdentifier() {
    buffer_->SelectBlock({LastLineIdentifierFrom, lastLine_}, {LastLineIdentifierTo, lastLine_});
  }
  // The host records every read, of the unit and of a project's source; a benchmark forgets
  // them after each click.
  void ForgetReads() { idehost::ClearRecords(host_); }

 private:
  const std::string& text_;
  TProcessBindings bindings_;
  TServicesCore host_{bindings_};
  ComPtr<TEditBuffer> buffer_;
  int32_t lastLine_ = 0;
};

// ---------------------------------------------------------------------------
// The benchmarks.

void Floor(benchmark::State& state, size_t size) {
  const String text = AnsiToString(UnitText(size, TTextFlavour::tfAscii));
  const size_t bytes = text.size() * sizeof(char16_t);
  std::vector<char> target(bytes, 1);  // touched, so no page fault is timed
  TimedLoop(state, FloorName, size, [&] {
    std::memcpy(target.data(), text.data(), bytes);
    benchmark::ClobberMemory();
  });
  state.counters["floor_ratio"] = 1;
}

// A unit as the IDE saves one that holds characters beyond ASCII: UTF-8 with a byte order mark.
const std::string& Utf8UnitFile(size_t size, TTextFlavour flavour) {
  static std::map<std::pair<size_t, TTextFlavour>, std::string> made;
  auto [entry, fresh] = made.try_emplace({size, flavour});
  if (fresh) entry->second = "\xEF\xBB\xBF" + StringToUtf8(AnsiToString(UnitText(size, flavour), 1252));
  return entry->second;
}

// The file of the flavour with more bytes, which both flavours' opening is judged by.
void FileFloor(benchmark::State& state, size_t size) {
  const std::string& file = Utf8UnitFile(size, TTextFlavour::tfHighBytes);
  std::vector<char> target(file.size(), 1);
  TimedLoop(state, FileFloorName, size, [&] {
    std::memcpy(target.data(), file.data(), file.size());
    benchmark::ClobberMemory();
  });
  state.counters["floor_ratio"] = 1;
}

// What opening the unit does once its bytes are read: they become the buffer's Windows-1252
// text in place. The bytes come anew before each open, into memory already touched, outside
// the time.
void OpenUtf8Unit(benchmark::State& state, size_t size, TTextFlavour flavour) {
  const std::string name = std::string(OpenPrefix) + "utf8_mark/" + FlavourName(flavour);
  const std::string& file = Utf8UnitFile(size, flavour);
  std::string bytes = file;
  const auto open = [&] { return idehost::ConvertSourceText(bytes, CP_WINDOWS_1252); };
  if (open().Lacking != 0 || bytes != UnitText(size, flavour))
    return Fail(state, name, "the buffer's text is not the unit's in Windows-1252");
  bytes = file;
  RecordPeak(state, name, size, PeakOf([&] { benchmark::DoNotOptimize(open()); }));
  TClock::duration elapsed{};
  for (auto _ : state) {
    bytes.assign(file);
    const auto start = TClock::now();
    benchmark::DoNotOptimize(open());
    elapsed += TClock::now() - start;
  }
  RecordTime(state, name, size, elapsed);
}

void ReadWholeText(benchmark::State& state, size_t size, TTextFlavour flavour) {
  const std::string name = std::string("ReadEditorText/") + FlavourName(flavour);
  TOpenUnit unit(size, flavour);
  if (ReadEditorText(unit.SourceEditor()) != AnsiToString(UnitText(size, flavour)))
    return Fail(state, name, "the text read differs from the buffer");
  unit.ForgetReads();
  RecordPeak(state, name, size,
             PeakOf([&] { benchmark::DoNotOptimize(ReadEditorText(unit.SourceEditor())); }));
  unit.ForgetReads();
  TimedLoop(state, name, size, [&] {
    benchmark::DoNotOptimize(ReadEditorText(unit.SourceEditor()));
    unit.ForgetReads();
  });
}

void TextUnderCursorBench(benchmark::State& state, size_t size, TTextFlavour flavour, bool selection) {
  const std::string name = std::string("TextUnderCursor/") +
                           (selection ? "selection_at_end/" : "last_line/") + FlavourName(flavour);
  TOpenUnit unit(size, flavour);
  if (selection) unit.SelectLastIdentifier();
  if (TextUnderCursor() != Utf8ToString(LastLineIdentifier))
    return Fail(state, name, "the text under the cursor is not the last line's identifier");
  unit.ForgetReads();
  RecordPeak(state, name, size, PeakOf([&] { benchmark::DoNotOptimize(TextUnderCursor()); }));
  unit.ForgetReads();
  TimedLoop(state, name, size, [&] {
    benchmark::DoNotOptimize(TextUnderCursor());
    unit.ForgetReads();
  });
}

// The system code page for one benchmark.
class TCodePageInForce {
 public:
  explicit TCodePageInForce(UINT codePage) : before_(GetACP()) { SetSystemCodePage(codePage); }
  ~TCodePageInForce() { SetSystemCodePage(before_); }

 private:
  UINT before_;
};

// The plug-in's own share of the click on the last line, without the host's block positions.
void IdentifierAtCursorBench(benchmark::State& state, size_t size, TTextFlavour flavour,
                             UINT codePage = CP_WINDOWS_1252) {
  const std::string name = std::string("IdentifierAtCursor/last_line/") + FlavourName(flavour) +
                           (codePage == CP_WINDOWS_1252 ? "" : "_cp" + std::to_string(codePage));
  const TCodePageInForce inForce(codePage);
  TOpenUnit unit(size, flavour);
  const TOTAEditPos cursor = unit.SourceEditor()->GetEditView(0)->CursorPos();
  if (IdentifierAtCursor(unit.SourceEditor(), cursor) != Utf8ToString(LastLineIdentifier))
    return Fail(state, name, "the identifier at the cursor is not the last line's");
  unit.ForgetReads();
  RecordPeak(state, name, size,
             PeakOf([&] { benchmark::DoNotOptimize(IdentifierAtCursor(unit.SourceEditor(), cursor)); }));
  unit.ForgetReads();
  TimedLoop(state, name, size, [&] {
    benchmark::DoNotOptimize(IdentifierAtCursor(unit.SourceEditor(), cursor));
    unit.ForgetReads();
  });
}

// The wizard as the IDE holds it, with the default settings.
class TWizardInHost {
 public:
  explicit TWizardInHost(TProcessBindings& bindings) : bindings_(bindings) {
    bindings_.BindCurrentUserHive(&hive_);
    wizard_ = ComPtr<TTRPNWizard>(new TTRPNWizard());
  }
  ~TWizardInHost() {
    wizard_.reset();
    bindings_.BindCurrentUserHive(nullptr);
  }
  void Click() { wizard_->TracepinMenuClick(nullptr); }

 private:
  TProcessBindings& bindings_;
  TRegistryHive hive_;
  ComPtr<TTRPNWizard> wizard_;
};

// A bare program open as the active project, its debug DCUs on, its main source's buffer
// holding Source. The file on disk only has to exist, in a folder of this process's own.
class TOpenGeneratedProject {
 public:
  TOpenGeneratedProject(TServicesCore& host, const std::string& source)
      : folder_(std::filesystem::temp_directory_path() / ("tracepin-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    data_.ProjectFile = data_.MainSource = folder_ / "Generated.dpr";
    std::ofstream(data_.MainSource) << SmallProjectSource();
    data_.Options.push_back({u"DCC_DebugDCUs", Variant(true)});
    project_ = std::make_unique<idehost::TOpenProject>(host, data_);
    project_->MainSource()->SetText(source);
  }
  ~TOpenGeneratedProject() {
    project_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
  idehost::TProjectData data_;
  std::unique_ptr<idehost::TOpenProject> project_;
};

// The messages a click posts: the library path always, the unit when the source lacks it.
String ExpectedMessages(bool projectNamesUnit) {
  return String(projectNamesUnit ? u"" : u"CodeSiteLogging NOT FOUND in the project file.\n") +
         u"Checking of LibrayrPath not currently implemented\n";
}

String PostedMessages(const TServicesCore& host) {
  String posted;
  for (const auto& message : host.Messages().ToolMessages()) posted += message.Text + u"\n";
  return posted;
}

void Command(benchmark::State& state, size_t size, TTextFlavour flavour, bool bigProject) {
  const std::string name =
      std::string("Command/") + (bigProject ? "big_project/" : "small_project/") + FlavourName(flavour);
  TOpenUnit unit(size, flavour);
  TOpenGeneratedProject project(unit.Host(),
                                bigProject ? ProjectTextWithoutWords(size) : SmallProjectSource());
  // The unit goes back in front, where the user clicks.
  unit.Host().Open(UnitFileName);
  TWizardInHost wizard(unit.Bindings());
  auto forget = [&] {
    unit.Host().Debugger().Clear();
    unit.Host().Messages().Clear();
    unit.ForgetReads();
  };
  wizard.Click();
  const auto& breakpoints = unit.Host().Debugger().Breakpoints();
  if (breakpoints.size() != 1 ||
      breakpoints[0]->EvalExpression() != u"CodeSite.Send('Self.FLastName', Self.FLastName)")
    return Fail(state, name, "the click made no logging breakpoint for the last line's identifier");
  if (PostedMessages(unit.Host()) != ExpectedMessages(!bigProject))
    return Fail(state, name, "the click posted other messages: " + StringToUtf8(PostedMessages(unit.Host())));
  forget();
  RecordPeak(state, name, size, PeakOf([&] { wizard.Click(); }));
  forget();
  TimedLoop(state, name, size, [&] {
    wizard.Click();
    forget();
  });
}

// The options every project-check search compiles its pattern with.
const TRegExOptions SearchOptions{roIgnoreCase, roMultiLine, roCompiled};

void Search(benchmark::State& state, size_t size, const char* pattern, const char* word) {
  const std::string name = std::string("Search/") + word;
  const String text = AnsiToString(ProjectTextWithoutWords(size));
  const String expression = Utf8ToString(pattern);
  if (TRegEx::IsMatch(text, expression, SearchOptions))
    return Fail(state, name, "the project source holds the word");
  TimedLoop(state, name, size,
            [&] { benchmark::DoNotOptimize(TRegEx::Match(text, expression, SearchOptions)); });
}

// The project check's three searches over the project source as it is read, without the
// whole text.
void ScanThreePatterns(benchmark::State& state, size_t size) {
  const std::string name = "ScanEditorText/three_patterns";
  TProcessBindings bindings;
  TServicesCore host(bindings);
  const ComPtr<TEditBuffer> buffer = host.OpenText(u"C:\\Src\\Generated.dpr", ProjectTextWithoutWords(size));
  auto scan = [&] {
    TRegExScanner uses(TRegEx(u"\\bUses\\b", SearchOptions)),
        unit(TRegEx(u"\\bCodeSiteLogging\\b", SearchOptions)), begin(TRegEx(u"\\bBegin\\b", SearchOptions));
    ScanEditorText(buffer, {&uses, &unit, &begin});
    buffer->ClearReadRequests();
    return uses.Index() + unit.Index() + begin.Index();
  };
  if (scan() != 0) return Fail(state, name, "the project source holds one of the words");
  RecordPeak(state, name, size, PeakOf([&] { benchmark::DoNotOptimize(scan()); }));
  TimedLoop(state, name, size, [&] { benchmark::DoNotOptimize(scan()); });
}

// The host's own share of a click: the two block positions the view converts.
void HostBlockPositions(benchmark::State& state, size_t size) {
  const std::string name = "Host/CharPosToPos_x2";
  TOpenUnit unit(size, TTextFlavour::tfAscii);
  unit.SelectLastIdentifier();
  const ComPtr<IOTAEditView> view = unit.SourceEditor()->GetEditView(0);
  TimedLoop(state, name, size, [&] {
    benchmark::DoNotOptimize(view->CharPosToPos(unit.Buffer().BlockStart()));
    benchmark::DoNotOptimize(view->CharPosToPos(unit.Buffer().BlockAfter()));
  });
}

// ---------------------------------------------------------------------------
// Registration and the closing table.

std::string SizeName(size_t size) {
  return size >= MiB ? std::to_string(size / MiB) + "MiB" : std::to_string(size / KiB) + "KiB";
}

void RegisterAll(const std::vector<size_t>& sizes) {
  auto add = [](const std::string& name, size_t size, auto&& function) {
    benchmark::RegisterBenchmark((name + "/" + SizeName(size)).c_str(), function)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  // The floor of every size first, so each later benchmark finds its floor measured.
  for (size_t size : sizes) {
    add(FloorName, size, [size](benchmark::State& s) { Floor(s, size); });
    add(FileFloorName, size, [size](benchmark::State& s) { FileFloor(s, size); });
  }
  for (size_t size : sizes)
    for (TTextFlavour flavour : {TTextFlavour::tfAscii, TTextFlavour::tfHighBytes}) {
      const std::string suffix = FlavourName(flavour);
      add("ReadEditorText/" + suffix, size, [=](benchmark::State& s) { ReadWholeText(s, size, flavour); });
      add("IdentifierAtCursor/last_line/" + suffix, size,
          [=](benchmark::State& s) { IdentifierAtCursorBench(s, size, flavour); });
      add("TextUnderCursor/last_line/" + suffix, size,
          [=](benchmark::State& s) { TextUnderCursorBench(s, size, flavour, false); });
      add("TextUnderCursor/selection_at_end/" + suffix, size,
          [=](benchmark::State& s) { TextUnderCursorBench(s, size, flavour, true); });
      add("Command/small_project/" + suffix, size,
          [=](benchmark::State& s) { Command(s, size, flavour, false); });
    }
  for (size_t size : sizes) {
    add("IdentifierAtCursor/last_line/ascii_cp932", size,
        [=](benchmark::State& s) { IdentifierAtCursorBench(s, size, TTextFlavour::tfAscii, 932); });
    add("Command/big_project/ascii", size,
        [=](benchmark::State& s) { Command(s, size, TTextFlavour::tfAscii, true); });
    add("Search/Uses", size, [=](benchmark::State& s) { Search(s, size, "\\bUses\\b", "Uses"); });
    add("Search/CodeSiteLogging", size,
        [=](benchmark::State& s) { Search(s, size, "\\bCodeSiteLogging\\b", "CodeSiteLogging"); });
    add("Search/Begin", size, [=](benchmark::State& s) { Search(s, size, "\\bBegin\\b", "Begin"); });
    add("ScanEditorText/three_patterns", size, [=](benchmark::State& s) { ScanThreePatterns(s, size); });
    add("Host/CharPosToPos_x2", size, [=](benchmark::State& s) { HostBlockPositions(s, size); });
    for (TTextFlavour flavour : {TTextFlavour::tfAscii, TTextFlavour::tfHighBytes})
      add(std::string(OpenPrefix) + "utf8_mark/" + FlavourName(flavour), size,
          [=](benchmark::State& s) { OpenUtf8Unit(s, size, flavour); });
  }
}

void PrintTable(size_t largest, size_t linearFrom) {
  std::printf("\n%-44s %8s %11s %9s %9s %9s\n", "benchmark (medians)", "size", "time", "x floor", "ns/byte",
              "peak/N");
  for (const auto& [name, bySize] : results)
    for (const auto& [size, result] : bySize) {
      const double seconds = result.Seconds();
      std::printf("%-44s %8s %9.3fms %9.2f %9.3f", name.c_str(), SizeName(size).c_str(), seconds * 1e3,
                  seconds / FloorSeconds(size, name), seconds * 1e9 / static_cast<double>(size));
      if (result.PeakRatio >= 0)
        std::printf(" %9.2f\n", result.PeakRatio);
      else
        std::printf(" %9s\n", "-");
    }

  std::printf("\ntargets at %s (linear: ns/byte at %s over ns/byte at %s)\n", SizeName(largest).c_str(),
              SizeName(largest).c_str(), SizeName(linearFrom).c_str());
  auto verdict = [](const std::string& what, double measured, double limit) {
    std::printf("  %-62s %7.2f  <= %-4.1f %s\n", what.c_str(), measured, limit,
                measured <= limit ? "met" : "MISSED");
  };
  for (const auto& [name, bySize] : results) {
    const auto at = bySize.find(largest);
    if (at == bySize.end()) continue;
    const double ratio = at->second.Seconds() / FloorSeconds(largest, name);
    if (name.starts_with("TextUnderCursor/")) verdict(name + " x floor", ratio, 2.0);
    if (name.starts_with("Command/") && name.find("big_project") == std::string::npos)
      verdict(name + " x floor", ratio, 3.0);
    if (name.starts_with("Search/") || name.starts_with(OpenPrefix)) verdict(name + " x floor", ratio, 4.0);
    if (at->second.PeakRatio >= 0) verdict(name + " peak/N", at->second.PeakRatio, 2.5);
    if (const auto from = bySize.find(linearFrom);
        from != bySize.end() && linearFrom != largest && !IsFloor(name))
      verdict(name + " linear",
              (at->second.Seconds() / static_cast<double>(largest)) /
                  (from->second.Seconds() / static_cast<double>(linearFrom)),
              1.5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  size_t maxSize = 64 * MiB;
  // Our own flags come out; the defaults go before the user's flags, which win.
  std::vector<char*> args{argv[0]};
  std::vector<std::string> defaults;
  std::vector<char*> userArgs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0)
      smoke = true;
    else if (std::strncmp(argv[i], "--max-size=", 11) == 0)
      maxSize = std::stoull(argv[i] + 11);
    else
      userArgs.push_back(argv[i]);
  }
  if (smoke)
    defaults = {"--benchmark_min_time=0.01", "--benchmark_repetitions=1"};
  else
    defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  for (std::string& flag : defaults) args.push_back(flag.data());
  args.insert(args.end(), userArgs.begin(), userArgs.end());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  std::vector<size_t> sizes;
  for (size_t size : {64 * KiB, 1 * MiB, 16 * MiB, 64 * MiB})
    if (size <= (smoke ? 1 * MiB : maxSize)) sizes.push_back(size);
  RegisterAll(sizes);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Linearity compares the largest size with 1 MiB, or with the smallest when none is larger.
  if (!smoke && !sizes.empty()) PrintTable(sizes.back(), sizes.back() > 1 * MiB ? 1 * MiB : sizes.front());
  if (smoke && failures.empty()) std::printf("bench smoke: every benchmark gave the click's result\n");
  for (const std::string& failure : failures) std::fprintf(stderr, "FAILED %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}
