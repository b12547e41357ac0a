// The page's HTTP/1.1 server: one thread that waits on every socket at once, so no client,
// however slow, holds another's answer. A request's head is screened before its body is
// read; a whole request is handed on, and its answer comes back from any thread. Each
// connection has one request in hand at a time, so pipelined requests are answered in order.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/serve/RequestHead.h"
#include "host/serve/Sockets.h"

namespace idehost {

struct TServerLimits {
  THeadLimits Head;
  size_t MaxConnections = 128;
  size_t MaxConnectionsPerAddress = 64;
  // From a request's first byte to its body's last: a client sending a byte at a time is
  // answered 408 and let go.
  std::chrono::milliseconds RequestDeadline{5000};
  std::chrono::milliseconds IdleLimit{30000};  // a kept-alive connection between requests
  std::chrono::milliseconds SendDeadline{10000};  // an answer the client does not take
};

class THttpServer {
 public:
  using TRequestId = uint64_t;
  // On the server's thread, once a request's head is in and before its body is read: a
  // response refuses the request, and its connection is closed.
  using TScreen = std::function<std::optional<TPageResponse>(const TPageRequest&)>;
  // Hands a whole request on: gives its answer at once, or none when the answer is to come
  // through Reply.
  using TDispatch = std::function<std::optional<TPageResponse>(TRequestId, TPageRequest)>;

  THttpServer(TScreen Screen, TDispatch Dispatch, TServerLimits Limits = {});
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  // Listens on 127.0.0.1:Port (0: any free port); gives the port, or -1.
  int Listen(int Port);
  // Serves until Stop; on the server's own thread.
  void Run();
  // From any thread: Run answers what it already has for up to Grace, then returns.
  void Stop(std::chrono::milliseconds Grace);
  // From any thread; a request whose client has gone is dropped.
  void Reply(TRequestId Id, TPageResponse Response);

 private:
  using TClock = std::chrono::steady_clock;
  struct TConnection;

  void Accept();
  void Receive(TConnection& Connection);
  void Send(TConnection& Connection);
  void Advance(TConnection& Connection);
  void Answer(TConnection& Connection, const TPageResponse& Response, bool KeepAlive);
  void Refuse(TConnection& Connection, const TPageResponse& Response);
  void TakeReplies();
  void Expire(TConnection& Connection);
  size_t ConnectionsFrom(const std::string& Address) const;

  TScreen screen_;
  TDispatch dispatch_;
  TServerLimits limits_;
  sockets::TSocket listener_ = sockets::NoSocket;
  sockets::TWaker waker_;
  // A connection has one request in hand at a time: its id is that request's.
  std::map<TRequestId, TConnection> connections_;
  TRequestId nextId_ = 1;

  std::mutex mutex_;  // guards what other threads hand over
  std::vector<std::pair<TRequestId, TPageResponse>> replies_;
  std::atomic<bool> stopping_ = false;
  TClock::time_point stopBy_;
};

}  // namespace idehost
