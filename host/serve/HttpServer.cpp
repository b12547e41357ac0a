#include "host/serve/HttpServer.h"

#include <algorithm>

namespace idehost {

namespace {

constexpr size_t ReadChunkBytes = 16 * 1024;
constexpr int ChunksARound = 64;
constexpr std::chrono::milliseconds LongestPoll{100};
// After a refusal the rest of what the client sends is read and dropped for a while, so
// the answer is not lost to a reset.
constexpr std::chrono::milliseconds DrainTime{1000};

TPageResponse Error(int Status, const std::string& Reason) {
  // The reasons are the server's own words and header names, which need no escapes.
  return {Status, "application/json", "{\"error\":\"" + Reason + "\"}", {}};
}

}  // namespace

struct THttpServer::TConnection {
  enum TState { Reading, Waiting, Sending, Draining, Closed };
  TRequestId Id = 0;
  sockets::TSocket Socket = sockets::NoSocket;
  std::string Address;
  TState State = Reading;
  std::string In;
  std::string Out;
  size_t OutSent = 0;
  std::optional<TRequestHead> Head;  // once the head of the request being read is in
  bool RequestStarted = false;
  bool KeepAlive = true;
  bool PeerClosed = false;
  TClock::time_point Deadline;
};

THttpServer::THttpServer(TScreen Screen, TDispatch Dispatch, TServerLimits Limits)
    : screen_(std::move(Screen)), dispatch_(std::move(Dispatch)), limits_(Limits) {}

THttpServer::~THttpServer() {
  for (auto& [id, connection] : connections_) sockets::Close(connection.Socket);
  sockets::Close(listener_);
}

int THttpServer::Listen(int Port) {
  int bound = -1;
  if (!waker_.Ok()) return -1;
  listener_ = sockets::ListenOnLoopback(Port, bound);
  return listener_ == sockets::NoSocket ? -1 : bound;
}

void THttpServer::Stop(std::chrono::milliseconds Grace) {
  {
    std::lock_guard lock(mutex_);
    stopBy_ = TClock::now() + Grace;
  }
  stopping_ = true;
  waker_.Wake();
}

void THttpServer::Reply(TRequestId Id, TPageResponse Response) {
  {
    std::lock_guard lock(mutex_);
    replies_.emplace_back(Id, std::move(Response));
  }
  waker_.Wake();
}

void THttpServer::Run() {
  std::vector<sockets::TPolled> polled;
  std::vector<TConnection*> order;
  for (;;) {
    TakeReplies();
    if (stopping_) {
      const bool sending = std::any_of(connections_.begin(), connections_.end(),
                                       [](const auto& entry) { return entry.second.State == TConnection::Sending; });
      std::lock_guard lock(mutex_);
      if (!sending || TClock::now() >= stopBy_) return;
    }
    polled.assign({{waker_.Socket(), true}, {listener_, !stopping_}});
    order.clear();
    TClock::time_point wakeBy = TClock::now() + LongestPoll;
    for (auto& [id, connection] : connections_) {
      const bool room = connection.In.size() < limits_.Head.MaxHeadBytes + limits_.Head.MaxBodyBytes;
      const bool wantRead = !connection.PeerClosed && (connection.State == TConnection::Draining || room);
      polled.push_back({connection.Socket, wantRead, connection.State == TConnection::Sending});
      order.push_back(&connection);
      if (connection.State != TConnection::Waiting) wakeBy = std::min(wakeBy, connection.Deadline);
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeBy - TClock::now());
    sockets::Poll(polled, static_cast<int>(std::clamp<long long>(wait.count(), 0, LongestPoll.count())));
    if (polled[0].Readable) waker_.Drain();
    TakeReplies();
    const TClock::time_point now = TClock::now();
    for (size_t i = 0; i < order.size(); ++i) {
      TConnection& connection = *order[i];
      if (polled[i + 2].Readable) Receive(connection);
      if (polled[i + 2].Writable) Send(connection);
      Advance(connection);
      if (connection.State != TConnection::Waiting && connection.State != TConnection::Closed &&
          now >= connection.Deadline)
        Expire(connection);
    }
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (it->second.State == TConnection::Closed) {
        sockets::Close(it->second.Socket);
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
    // Last, so connections that have just closed no longer count against the bounds.
    if (polled[1].Readable) Accept();
  }
}

size_t THttpServer::ConnectionsFrom(const std::string& Address) const {
  return static_cast<size_t>(std::count_if(connections_.begin(), connections_.end(),
                                           [&](const auto& entry) { return entry.second.Address == Address; }));
}

void THttpServer::Accept() {
  for (;;) {
    std::string address;
    const sockets::TSocket socket = sockets::Accept(listener_, address);
    if (socket == sockets::NoSocket) return;
    if (connections_.size() >= limits_.MaxConnections || ConnectionsFrom(address) >= limits_.MaxConnectionsPerAddress) {
      // Refused at once rather than queued behind the connections that hold the bound.
      const std::string bytes = ResponseBytes(Error(503, "too many connections"), false);
      sockets::Send(socket, bytes.data(), bytes.size());
      sockets::ShutdownSending(socket);
      sockets::Close(socket);
      continue;
    }
    const TRequestId id = nextId_++;
    TConnection& connection = connections_[id];
    connection.Id = id;
    connection.Socket = socket;
    connection.Address = address;
    connection.Deadline = TClock::now() + limits_.IdleLimit;
  }
}

void THttpServer::Receive(TConnection& Connection) {
  char bytes[ReadChunkBytes];
  const size_t limit = limits_.Head.MaxHeadBytes + limits_.Head.MaxBodyBytes;
  // A client that never stops sending gets a share of each round, not the whole thread.
  for (int chunk = 0; chunk < ChunksARound && (Connection.State == TConnection::Draining || Connection.In.size() < limit);
       ++chunk) {
    const long got = sockets::Receive(Connection.Socket, bytes, sizeof bytes);
    if (got == sockets::WouldBlock) return;
    if (got <= 0) {
      Connection.PeerClosed = true;
      if (got == sockets::Failed || Connection.State == TConnection::Draining) Connection.State = TConnection::Closed;
      return;
    }
    if (Connection.State != TConnection::Draining) Connection.In.append(bytes, static_cast<size_t>(got));
  }
}

void THttpServer::Send(TConnection& Connection) {
  while (Connection.OutSent < Connection.Out.size()) {
    const long sent =
        sockets::Send(Connection.Socket, Connection.Out.data() + Connection.OutSent, Connection.Out.size() - Connection.OutSent);
    if (sent == sockets::WouldBlock) return;
    if (sent <= 0) {
      Connection.State = TConnection::Closed;
      return;
    }
    Connection.OutSent += static_cast<size_t>(sent);
  }
}

void THttpServer::Answer(TConnection& Connection, const TPageResponse& Response, bool KeepAlive) {
  Connection.KeepAlive = KeepAlive;
  Connection.Out += ResponseBytes(Response, KeepAlive);
  Connection.State = TConnection::Sending;
  Connection.Deadline = TClock::now() + limits_.SendDeadline;
  Send(Connection);
}

void THttpServer::Refuse(TConnection& Connection, const TPageResponse& Response) {
  Connection.Head.reset();
  Connection.In.clear();
  Answer(Connection, Response, false);
}

void THttpServer::Expire(TConnection& Connection) {
  if (Connection.State == TConnection::Reading && Connection.RequestStarted) {
    Refuse(Connection, Error(408, "the request did not arrive in time"));
    Advance(Connection);
  } else {
    Connection.State = TConnection::Closed;
  }
}

void THttpServer::TakeReplies() {
  std::vector<std::pair<TRequestId, TPageResponse>> replies;
  {
    std::lock_guard lock(mutex_);
    replies.swap(replies_);
  }
  for (const auto& [id, response] : replies) {
    auto found = connections_.find(id);
    if (found == connections_.end() || found->second.State != TConnection::Waiting) continue;
    Answer(found->second, response, found->second.KeepAlive && !stopping_);
    Advance(found->second);
  }
}

void THttpServer::Advance(TConnection& Connection) {
  for (;;) {
    switch (Connection.State) {
      case TConnection::Sending:
        if (Connection.OutSent < Connection.Out.size()) return;
        Connection.Out.clear();
        Connection.OutSent = 0;
        if (!Connection.KeepAlive) {
          sockets::ShutdownSending(Connection.Socket);
          Connection.State = Connection.PeerClosed ? TConnection::Closed : TConnection::Draining;
          Connection.Deadline = TClock::now() + DrainTime;
          return;
        }
        Connection.State = TConnection::Reading;
        Connection.RequestStarted = false;
        Connection.Deadline = TClock::now() + limits_.IdleLimit;
        continue;  // a pipelined request may be in already
      case TConnection::Reading:
        break;
      default:
        return;
    }
    if (Connection.In.empty()) {
      if (Connection.PeerClosed) Connection.State = TConnection::Closed;
      return;
    }
    if (!Connection.RequestStarted) {
      Connection.RequestStarted = true;
      Connection.Deadline = TClock::now() + limits_.RequestDeadline;
    }
    if (!Connection.Head) {
      TRequestHead head = ReadRequestHead(Connection.In, limits_.Head);
      if (head.State == TRequestHead::Refused) return Refuse(Connection, Error(head.Status, head.Reason));
      if (head.State == TRequestHead::Incomplete) {
        if (Connection.PeerClosed) Connection.State = TConnection::Closed;
        return;
      }
      if (std::optional<TPageResponse> refusal = screen_(head.Request)) return Refuse(Connection, *refusal);
      if (head.ExpectsContinue && Connection.In.size() < head.HeadBytes + head.BodyBytes) {
        static constexpr std::string_view Continue = "HTTP/1.1 100 Continue\r\n\r\n";
        sockets::Send(Connection.Socket, Continue.data(), Continue.size());
      }
      Connection.Head = std::move(head);
    }
    const size_t whole = Connection.Head->HeadBytes + Connection.Head->BodyBytes;
    if (Connection.In.size() < whole) {
      if (Connection.PeerClosed) Connection.State = TConnection::Closed;
      return;
    }
    TPageRequest request = std::move(Connection.Head->Request);
    request.Body = Connection.In.substr(Connection.Head->HeadBytes, Connection.Head->BodyBytes);
    Connection.KeepAlive = Connection.Head->KeepAlive;
    Connection.In.erase(0, whole);
    Connection.Head.reset();
    Connection.State = TConnection::Waiting;
    if (std::optional<TPageResponse> answer = dispatch_(Connection.Id, std::move(request))) {
      Answer(Connection, *answer, Connection.KeepAlive);
      continue;
    }
    return;
  }
}

}  // namespace idehost
