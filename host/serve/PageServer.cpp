/*
 * Runs the IDE on the calling thread while HTTP threads bring it requests. A handler turns each
 * HTTP request into a TPageRequest, queues it and blocks on a future until TPageLoop, on the IDE's
 * thread, sets the reply. A dialog raised while a request is handled enters AskPage, which answers
 * that request early and goes on taking jobs until the dialog closes. The order at the end
 * matters: the loop ends, the queue closes, the server stops and its thread is joined, then the
 * IDE shuts down and the transcript is printed.
 */
#include "host/serve/PageServer.h"

#include <httplib.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "host/script/ScriptRunner.h"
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

// 128 bits from the system's random source, in hex.
std::string MakeToken() {
  std::random_device random;
  static constexpr char Digits[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token += Digits[random() & 15];
  return token;
}

// A query or header name given twice keeps its first value, since emplace does not replace an
// entry.
TPageRequest FromHttp(const httplib::Request& Http) {
  TPageRequest request{Http.method, Http.path, {}, {}, Http.body};
  for (const auto& [name, value] : Http.params) request.Query.emplace(name, value);
  for (const auto& [name, value] : Http.headers) {
    std::string lower = name;
    for (char& c : lower) c = AsciiLower(c);
    request.Headers.emplace(std::move(lower), value);
  }
  return request;
}

void ToHttp(const TPageResponse& Response, httplib::Response& Http) {
  Http.status = Response.Status;
  Http.set_header("Cache-Control", "no-store");
  Http.set_header("X-Content-Type-Options", "nosniff");
  if (!Response.Attachment.empty())
    Http.set_header("Content-Disposition", "attachment; filename=\"" + Response.Attachment + "\"");
  Http.set_content(Response.Body, Response.ContentType.c_str());
}

// Requests from the HTTP threads, taken one at a time by the IDE's thread.
class TRequestQueue {
 public:
  struct TJob {
    TPageRequest Request;
    std::promise<TPageResponse> Reply;
  };

  // Waits for the IDE's reply; a queue that closed answers 503.
  TPageResponse Submit(TPageRequest Request) {
    auto job = std::make_shared<TJob>();
    job->Request = std::move(Request);
    std::future<TPageResponse> reply = job->Reply.get_future();
    {
      std::lock_guard lock(mutex_);
      // Checked under the lock that Close() takes: a job is either refused here or already in
      // jobs_ for Close() to answer, so none is left without a reply.
      if (closed_) return Closed();
      jobs_.push_back(job);
    }
    ready_.notify_one();
    return reply.get();
  }

  // The next request, or null after a short wait without one.
  std::shared_ptr<TJob> Next() {
    std::unique_lock lock(mutex_);
    // The timeout lets the callers look at StopSignalled while the queue is empty; the predicate
    // sees through spurious wake-ups.
    ready_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !jobs_.empty(); });
    if (jobs_.empty()) return nullptr;
    std::shared_ptr<TJob> job = jobs_.front();
    jobs_.pop_front();
    return job;
  }

  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& job : jobs_) job->Reply.set_value(Closed());
    jobs_.clear();
  }

 private:
  static TPageResponse Closed() { return {503, "application/json", R"({"error":"the IDE has shut down"})", {}}; }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::shared_ptr<TJob>> jobs_;
  bool closed_ = false;
};

class TPageLoop {
 public:
  TPageLoop(TIDEHost& IDE, TPageRequests& Requests, TRequestQueue& Queue)
      : ide_(IDE), requests_(Requests), queue_(Queue) {
    ide_.Services().SetModalAnswerer([this](const TModalEvent& event) { return AskPage(event); });
  }
  ~TPageLoop() { ide_.Services().SetModalAnswerer({}); }

  void Run() {
    while (!ide_.HasShutDown() && !StopSignalled)
      if (auto job = queue_.Next()) Serve(std::move(job));
  }

 private:
  // The job is kept in replying_ so that AskPage can answer it from inside Handle. If action A
  // raises a dialog, A gets {"modal":true}, request B brings the answer, and the result of A's
  // line, returned here, goes to B.
  void Serve(std::shared_ptr<TRequestQueue::TJob> Job) {
    replying_ = std::move(Job);
    Reply(requests_.Handle(replying_->Request));
  }

  void Reply(const TPageResponse& Response) {
    // No request waits here when a stop signal closed the dialog, as the one that raised it has
    // had its reply. The reset keeps a promise from being set twice, which would throw.
    if (replying_) replying_->Reply.set_value(Response);
    replying_.reset();
  }

  // The dialog stays open, serving reads, until the page answers; the answer's request is
  // replied to once the line that raised the dialog has run on.
  bool AskPage(const TModalEvent& Event) {
    requests_.OpenModal(Event);
    Reply({200, "application/json", R"({"modal":true})", {}});
    for (;;) {
      // A stop signal counts as cancel, so the running line can go on and Run() gets to see the
      // flag.
      if (StopSignalled) requests_.Answer(false);
      if (std::optional<bool> answer = requests_.TakeAnswer()) return *answer;
      auto job = queue_.Next();
      if (!job) continue;
      replying_ = std::move(job);
      TPageResponse response = requests_.Handle(replying_->Request);
      // The dialog has closed: this response is dropped, and the job stays in replying_ for the
      // line's result or for the next dialog the line raises.
      if (!requests_.ModalOpen()) continue;
      Reply(response);
    }
  }

  TIDEHost& ide_;
  TPageRequests& requests_;
  TRequestQueue& queue_;
  std::shared_ptr<TRequestQueue::TJob> replying_;
};

}  // namespace

TRunStatus Serve(const THostSettings& Host, const TServeSettings& Settings) {
  TRunStatus cannotStart;
  cannotStart.CannotStart();
  std::ifstream script;
  if (!Settings.Script.empty()) {
    script.open(Settings.Script);
    // On Linux a directory can open and fail at the first read, which peek() brings out. An empty
    // file sets no bad bit and passes.
    if (!script || (script.peek(), script.bad())) {
      std::cerr << "idehost: " << Settings.Script << ": cannot open the script\n";
      return cannotStart;
    }
  }
  httplib::Server server;
  server.set_payload_max_length(16 * MaxRequestBodyBytes);
  // Port 0 lets the system choose. Binding comes before the IDE is built because TPageRequests
  // needs the real port.
  const int port = Settings.Port == 0 ? server.bind_to_any_port("127.0.0.1")
                                      : (server.bind_to_port("127.0.0.1", Settings.Port) ? Settings.Port : -1);
  if (port < 0) {
    std::cerr << "idehost: cannot listen on 127.0.0.1:" << Settings.Port << '\n';
    return cannotStart;
  }

  // Declared before the IDE and the runner, which print into it, so that it outlives both.
  TSessionRecord record;
  TIDEHost ide(record.Out(), Host);
  TScriptRunner runner(record.Out());
  ide.DefineCommands(runner);
  const std::string token = MakeToken();
  TPageRequests requests(ide, runner, record, token, port);
  TRequestQueue queue;
  auto handle = [&queue](const httplib::Request& http, httplib::Response& response) {
    ToHttp(queue.Submit(FromHttp(http)), response);
  };
  // Every method reaches the request handling, which answers the ones it does not serve.
  server.Get(".*", handle).Post(".*", handle).Put(".*", handle).Delete(".*", handle).Patch(".*", handle);
  server.Options(".*", handle);

  ide.Start();
  if (script.is_open()) {
    TScriptReader reader(script);
    while (std::optional<TScriptLine> line = reader.Next())
      if (!record.Run(runner, line->Text, SessionScriptName)) ide.Status().Fail();
  }

  std::signal(SIGINT, SignalStop);
  std::signal(SIGTERM, SignalStop);
  std::thread listener([&server] { server.listen_after_bind(); });
  std::cerr << "idehost: the IDE is served at http://127.0.0.1:" << port << "/?token=" << token << std::endl;
  {
    TPageLoop loop(ide, requests, queue);
    loop.Run();
  }
  // Closing first releases HTTP threads blocked in Submit; otherwise join() could wait on them for
  // good.
  queue.Close();
  server.stop();
  listener.join();
  ide.Shutdown();
  std::cout << record.Transcript() << std::flush;
  return ide.Status();
}

}  // namespace idehost
