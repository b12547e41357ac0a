// The page's request handling over any request the HTTP library could hand over: any method,
// path, query, headers and body, with or without the server's Host and token. It answers
// every one with a status and a body; a refused request leaves the session as it was.
#include <memory>

#include "fuzz/FuzzInput.h"
#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "host/serve/PageRequests.h"
#include "host/serve/SessionRecord.h"

namespace {

constexpr int Port = 8123;
const std::string Token = "fuzzfuzzfuzzfuzzfuzzfuzzfuzzfuzz";

// An IDE without plug-ins served to the fuzzer; a new one once a request shut it down.
struct TServed {
  idehost::TSessionRecord Record;
  idehost::TIDEHost IDE{Record.Out(), Settings()};
  idehost::TScriptRunner Runner{Record.Out()};
  idehost::TPageRequests Requests{IDE, Runner, Record, Token, Port};

  TServed() {
    IDE.DefineCommands(Runner);
    IDE.Start();
  }
  static idehost::THostSettings Settings() {
    idehost::THostSettings settings;
    settings.RegistryFile = "/dev/null/none.reg";  // never written: the hive cannot be read
    return settings;
  }
};

std::unique_ptr<TServed>& Served() {
  static std::unique_ptr<TServed> served;
  if (!served || served->IDE.HasShutDown()) {
    served.reset();
    served = std::make_unique<TServed>();
  }
  return served;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const uint8_t flags = input.Take<uint8_t>();
  static const char* const Methods[] = {"GET", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"};
  idehost::TPageRequest request;
  request.Method = Methods[input.Take<uint8_t>() % 6];
  request.Path = input.Field();
  request.Query["file"] = input.Field();
  request.Query["from"] = input.Field();
  request.Query["count"] = input.Field();
  if (flags & 1) request.Headers["host"] = "127.0.0.1:" + std::to_string(Port);
  if (flags & 2) request.Headers[idehost::TokenHeader] = Token;
  if (flags & 4) request.Query["token"] = Token;
  const std::string name(input.Field());
  request.Headers[name] = input.Field();
  request.Body = input.Rest();

  TServed& served = *Served();
  const size_t lines = served.Record.Lines().size();
  const idehost::TPageResponse response = served.Requests.Handle(request);
  FUZZ_CHECK(response.Status >= 200 && response.Status < 600);
  FUZZ_CHECK(!response.Body.empty() || response.Status == 200);
  if (response.Status >= 400) FUZZ_CHECK(served.Record.Lines().size() == lines);
  return 0;
}
