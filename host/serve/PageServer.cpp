#include "host/serve/PageServer.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "host/script/ScriptRunner.h"
#include "host/serve/HttpServer.h"
#include "host/serve/PageRequests.h"
#include "host/serve/SessionRecord.h"

namespace idehost {

namespace {

// A signal handler may do little more than set a flag of this type. The loops poll it between
// calls of Next(), so a stop is noticed even when no request comes.
volatile std::sig_atomic_t StopSignalled = 0;

void SignalStop(int) {
  StopSignalled = 1;
}

// A signal stops the IDE with no one to ask whether to save: the edits it drops are named, on
// standard error since the transcript is what the session's script prints.
void NameUnsavedFiles(TIDEFace& IDE) {
  if (IDE.HasShutDown()) return;
  for (const ComPtr<TEditBuffer>& buffer : IDE.Services().OpenBuffers())
    if (buffer->Modified())
      std::cerr << "idehost: the unsaved changes to " << IDE.DisplayName(buffer->GetFileName()) << " are lost\n";
}

// 128 bits from the system's random source, in hex.
std::string MakeToken() {
  std::random_device random;
  static constexpr char Digits[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token += Digits[random() & 15];
  return token;
}

// Requests from the HTTP thread, taken one at a time by the IDE's thread.
class TRequestQueue {
 public:
  struct TJob {
    THttpServer::TRequestId Id = 0;
    TPageRequest Request;
  };

  // False once the queue has closed.
  bool Submit(TJob Job) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      jobs_.push_back(std::move(Job));
    }
    ready_.notify_one();
    return true;
  }

  // The next request, or none after a short wait without one.
  std::optional<TJob> Next() {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !jobs_.empty(); });
    if (jobs_.empty()) return std::nullopt;
    TJob job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
  }

  // Takes no more; gives what was still waiting.
  std::deque<TJob> Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    return std::move(jobs_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TJob> jobs_;
  bool closed_ = false;
};

TPageResponse ShutDownResponse() {
  return {503, "application/json", R"({"error":"the IDE has shut down"})", {}};
}

class TPageLoop {
 public:
  TPageLoop(TIDEFace& IDE, TScriptRunner& Runner, TSessionRecord& Record, TPageRequests& Requests,
            TRequestQueue& Queue, THttpServer& Server)
      : ide_(IDE), runner_(Runner), record_(Record), requests_(Requests), queue_(Queue), server_(Server) {
    ide_.Services().SetModalAnswerer([this](const TModalEvent& event) { return AskPage(event); });
  }
  ~TPageLoop() { ide_.Services().SetModalAnswerer({}); }

  void Run() {
    while (!ide_.HasShutDown() && !StopSignalled) {
      if (std::optional<TRequestQueue::TJob> job = queue_.Next()) Serve(std::move(*job));
      if (!ide_.HasShutDown()) LetTimePass();
    }
  }

 private:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds TickMs{250};

  void Serve(TRequestQueue::TJob Job) {
    replying_ = std::move(Job);
    Reply(requests_.Handle(replying_->Request));
  }

  void Reply(TPageResponse Response) {
    if (replying_) server_.Reply(replying_->Id, std::move(Response));
    replying_.reset();
  }

  // The IDE's clock keeps up with the real one, so the plug-ins' timers fire whoever
  // watches: the time due runs as a wait, which the record merges with the one before.
  void LetTimePass() {
    const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - clock_);
    if (due < TickMs) return;
    clock_ += due;
    record_.Run(runner_, "wait " + std::to_string(due.count()), SessionScriptName);
  }

  // The dialog stays open, serving reads, until the page answers; the answer's request is
  // replied to once the line that raised the dialog has run on.
  TDialogAnswer AskPage(const TModalEvent& Event) {
    requests_.OpenModal(Event);
    Reply({200, "application/json", R"({"modal":true})", {}});
    for (;;) {
      if (StopSignalled) requests_.Answer({false, std::nullopt});
      if (std::optional<TDialogAnswer> answer = requests_.TakeAnswer()) return *answer;
      std::optional<TRequestQueue::TJob> job = queue_.Next();
      if (!job) continue;
      replying_ = std::move(*job);
      TPageResponse response = requests_.Handle(replying_->Request);
      if (!requests_.ModalOpen()) continue;
      Reply(response);
    }
  }

  TIDEFace& ide_;
  TScriptRunner& runner_;
  TSessionRecord& record_;
  TPageRequests& requests_;
  TRequestQueue& queue_;
  THttpServer& server_;
  std::optional<TRequestQueue::TJob> replying_;
  TClock::time_point clock_ = TClock::now();
};

}  // namespace

TRunStatus Serve(const TServeSettings& Settings, const TMakeIDE& MakeIDE) {
  TRunStatus cannotStart;
  cannotStart.CannotStart();
  std::ifstream script;
  if (!Settings.Script.empty()) {
    script.open(Settings.Script);
    if (!script || (script.peek(), script.bad())) {
      std::cerr << "idehost: " << Settings.Script << ": cannot open the script\n";
      return cannotStart;
    }
  }
  if (!sockets::Start()) {
    std::cerr << "idehost: cannot use the system's sockets\n";
    return cannotStart;
  }
  // The request handling is made once the port is known; till then nothing is served.
  TPageRequests* screening = nullptr;
  TRequestQueue queue;
  THttpServer server(
      [&screening](const TPageRequest& request) -> std::optional<TPageResponse> {
        TPageResponse refusal = screening->Refusal(request);
        if (refusal.Status == 200) return std::nullopt;
        return refusal;
      },
      [&queue](THttpServer::TRequestId id, TPageRequest request) -> std::optional<TPageResponse> {
        if (queue.Submit({id, std::move(request)})) return std::nullopt;
        return ShutDownResponse();
      });
  const int port = server.Listen(Settings.Port);
  if (port < 0) {
    std::cerr << "idehost: cannot listen on 127.0.0.1:" << Settings.Port << '\n';
    return cannotStart;
  }

  TSessionRecord record;
  TRunStatus status;
  TScriptRunner runner(record.Out(), status);
  const std::unique_ptr<TIDEFace> made = MakeIDE(record.Out(), runner, status);
  TIDEFace& ide = *made;
  const std::string token = MakeToken();
  TPageRequests requests(ide, runner, record, token, port);
  screening = &requests;

  if (script.is_open()) {
    TScriptReader reader(script);
    for (std::optional<TScriptLine> line; !runner.Quitted() && (line = reader.Next());)
      record.Run(runner, line->Text, SessionScriptName);
    if (runner.Quitted()) ide.Shutdown();
  }

  std::signal(SIGINT, SignalStop);
  std::signal(SIGTERM, SignalStop);
  std::thread http([&server] { server.Run(); });
  std::cerr << "idehost: the IDE is served at http://127.0.0.1:" << port << "/?token=" << token << std::endl;
  {
    TPageLoop loop(ide, runner, record, requests, queue, server);
    loop.Run();
  }
  for (const TRequestQueue::TJob& job : queue.Close()) server.Reply(job.Id, ShutDownResponse());
  // The IDE ends first, whatever the clients do; the HTTP side then gets a moment to send
  // what it was given.
  NameUnsavedFiles(ide);
  ide.Shutdown();
  std::cout << record.Transcript() << std::flush;
  server.Stop(std::chrono::milliseconds(500));
  http.join();
  return status;
}

}  // namespace idehost
