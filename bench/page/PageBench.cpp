// A click made through the page beside the same click from a script, on a 1 MiB unit. The
// page's click is its whole round trip: the HTTP request over loopback to idehost --serve,
// the line run by the command runner on the IDE's thread, and the reply; it should stay within
// one 60 Hz frame (16 ms). The script's click is the runner alone, in-process.
//
//   page_bench [--smoke] [benchmark flags]
//
// --smoke runs few iterations and fails only when a click does not set its breakpoint.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/SourceGenerator.h"
#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t UnitBytes = 1024 * 1024;
constexpr double FrameSeconds = 0.016;
const std::string ClickLine = "click Trace&pin";

double scriptSeconds = 0, pageSeconds = 0;
bool failed = false;

void Fail(benchmark::State& state, const std::string& why) {
  failed = true;
  std::fprintf(stderr, "page_bench: %s\n", why.c_str());
  state.SkipWithError(why.c_str());
}

// A folder of the run's own holding the unit and the script that opens it with the cursor on
// its last identifier, once the plug-in's item is in the popup.
class TBenchFolder {
 public:
  TBenchFolder() : path_(fs::temp_directory_path() / ("tracepin-page-bench-" + std::to_string(getpid()))) {
    fs::create_directories(path_);
    const std::string unit = GenerateUnit(UnitBytes, TTextFlavour::tfAscii);
    std::ofstream(path_ / "Unit.pas", std::ios::binary) << unit;
    std::ofstream(path_ / "start.script") << "open Unit.pas\nwait 1000\ncursor " << CountLines(unit) << ' '
                                          << LastLineCursorCol << '\n';
  }
  ~TBenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const TBenchFolder& Folder() {
  static const TBenchFolder folder;
  return folder;
}

void ClickFromScript(benchmark::State& state) {
  const fs::path previous = fs::current_path();
  fs::current_path(Folder().Path());
  std::ostringstream out;
  idehost::THostSettings settings;
  settings.Experts = {TRACEPIN_PLUGIN_PATH};
  settings.RegistryFile = Folder().Path() / "script.reg";
  {
    idehost::TRunStatus status;
    idehost::TIDEHost ide(out, settings, status);
    idehost::TScriptRunner runner(out, status);
    ide.DefineCommands(runner);
    ide.Start();
    std::ifstream start(Folder().Path() / "start.script");
    runner.Run(start, "start.script");
    const idehost::TScriptLine click = idehost::ParseScriptLine(ClickLine, 1);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
      runner.Execute(click, "bench");
      out.str({});
    }
    scriptSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
                    static_cast<double>(state.iterations());
    if (ide.Services().Debugger().Breakpoints().empty()) Fail(state, "the script's click set no breakpoint");
    ide.Shutdown();
  }
  fs::current_path(previous);
}

// idehost --serve on the unit, as a person starts it; the address from its first line.
class TServedUnit {
 public:
  TServedUnit() {
    const std::string command = "cd '" + Folder().Path().string() + "' && '" TRACEPIN_IDEHOST_PATH "' --expert '" +
                                TRACEPIN_PLUGIN_PATH "' --registry page.reg --serve 0 start.script 2>&1 >/dev/null";
    process_ = popen(command.c_str(), "r");
    char line[512] = {};
    if (!process_ || !std::fgets(line, sizeof line, process_)) return;
    const std::string address(line);
    const size_t port = address.find("127.0.0.1:"), token = address.find("token=");
    if (port == std::string::npos || token == std::string::npos) return;
    port_ = std::stoi(address.substr(port + 10));
    token_ = address.substr(token + 6, 32);
  }
  ~TServedUnit() {
    if (port_) Post(R"({"command":"quit"})");
    if (process_) pclose(process_);
  }
  bool Serving() const { return port_ != 0; }
  int Post(const std::string& Body) {
    auto reply = client().Post("/api/action", {{"X-Idehost-Token", token_}}, Body, "application/json");
    return reply ? reply->status : 0;
  }
  std::string Get(const std::string& Path) {
    auto reply = client().Get(Path.c_str(), {{"X-Idehost-Token", token_}});
    return reply ? reply->body : std::string();
  }

 private:
  httplib::Client& client() {
    if (!client_) client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    return *client_;
  }
  FILE* process_ = nullptr;
  int port_ = 0;
  std::string token_;
  std::unique_ptr<httplib::Client> client_;
};

void ClickThroughPage(benchmark::State& state) {
  TServedUnit served;
  if (!served.Serving()) return Fail(state, "idehost --serve did not start");
  const std::string click = R"({"command":"click","arguments":["Trace&pin"]})";
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (served.Post(click) != 200) return Fail(state, "the page's click was refused");
  pageSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
                static_cast<double>(state.iterations());
  if (served.Get("/api/breakpoints").find("Self.FLastName") == std::string::npos)
    Fail(state, "the page's click set no breakpoint");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool smoke = false;
  std::erase_if(args, [&](char* arg) { return std::string(arg) == "--smoke" && (smoke = true); });
  static char fewIterations[] = "--benchmark_min_time=0.01";
  if (smoke) args.push_back(fewIterations);
  int count = static_cast<int>(args.size());
  benchmark::RegisterBenchmark("Click/script/1MiB", ClickFromScript)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Click/page/1MiB", ClickThroughPage)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (failed) return 1;
  if (scriptSeconds > 0 && pageSeconds > 0)
    std::printf("page click %.2f ms = %.2f x the script's click; one 60 Hz frame is %.1f ms: %s\n",
                pageSeconds * 1e3, pageSeconds / scriptSeconds, FrameSeconds * 1e3,
                pageSeconds <= FrameSeconds ? "within" : "beyond");
  return 0;
}
