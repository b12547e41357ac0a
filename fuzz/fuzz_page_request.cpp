// The page's request handling over any request: made of fields (any method, path, query,
// headers and body, with or without the server's Host and token), or read from raw bytes by
// the server's head reader, whose refusals and screening come before any body is read. Every
// request is answered with a status and a body; a refused one leaves the session as it was,
// and one the screening refuses is refused the same way once whole.
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "fuzz/FuzzInput.h"
#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "host/serve/PageRequests.h"
#include "host/serve/RequestHead.h"
#include "host/serve/SessionRecord.h"

namespace {

constexpr int Port = 8123;
const std::string Token = "fuzzfuzzfuzzfuzzfuzzfuzzfuzzfuzz";

// An IDE without plug-ins served to the fuzzer; a new one once a request shut it down.
struct TServed {
  idehost::TSessionRecord Record;
  idehost::TRunStatus Status;
  idehost::TIDEHost IDE{Record.Out(), Settings(), Status};
  idehost::TScriptRunner Runner{Record.Out(), Status};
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

// The request the head reader makes of raw bytes, if they hold a whole one.
std::optional<idehost::TPageRequest> FromBytes(std::string_view Bytes) {
  const idehost::TRequestHead head = idehost::ReadRequestHead(Bytes);
  if (head.State == idehost::TRequestHead::Refused) {
    FUZZ_CHECK(head.Status >= 400 && head.Status < 600 && !head.KeepAlive);
    return std::nullopt;
  }
  if (head.State == idehost::TRequestHead::Incomplete) {
    FUZZ_CHECK(Bytes.size() < idehost::THeadLimits{}.MaxHeadBytes);
    return std::nullopt;
  }
  FUZZ_CHECK(head.HeadBytes <= Bytes.size() && head.BodyBytes <= idehost::MaxRequestBodyBytes);
  idehost::TPageRequest request = head.Request;
  request.Body = std::string(Bytes.substr(head.HeadBytes, head.BodyBytes));
  return request;
}

idehost::TPageRequest FromFields(TFuzzInput& Input, uint8_t Flags) {
  static const char* const Methods[] = {"GET", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"};
  idehost::TPageRequest request;
  request.Method = Methods[Input.Take<uint8_t>() % 6];
  request.Path = Input.Field();
  request.Query["file"] = Input.Field();
  request.Query["from"] = Input.Field();
  request.Query["count"] = Input.Field();
  if (Flags & 1) request.Headers["host"] = "127.0.0.1:" + std::to_string(Port);
  if (Flags & 2) request.Headers[idehost::TokenHeader] = Token;
  if (Flags & 4) request.Query["token"] = Token;
  const std::string name(Input.Field());
  request.Headers[name] = Input.Field();
  request.Body = Input.Rest();
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const uint8_t flags = input.Take<uint8_t>();
  std::optional<idehost::TPageRequest> request;
  if (flags & 8) {
    // The server's own Host and token stand in for these marks, which a fuzzer finds.
    std::string bytes(input.Rest());
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@H", "127.0.0.1:" + std::to_string(Port)},
                                      {"@T", Token}})
      for (size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + value.size()))
        bytes.replace(at, mark.size(), value);
    request = FromBytes(bytes);
    if (!request) return 0;
  } else {
    request = FromFields(input, flags);
  }

  TServed& served = *Served();
  const size_t lines = served.Record.Lines().size();
  const idehost::TPageResponse screened = served.Requests.Refusal(*request);
  const idehost::TPageResponse response = served.Requests.Handle(*request);
  FUZZ_CHECK(response.Status >= 200 && response.Status < 600);
  FUZZ_CHECK(!response.Body.empty() || response.Status == 200);
  if (screened.Status != 200) FUZZ_CHECK(response.Status == screened.Status);
  if (response.Status >= 400) FUZZ_CHECK(served.Record.Lines().size() == lines);
  return 0;
}
