// The few socket calls the page server makes, the same on POSIX and on Winsock, and kept
// apart so the system's socket headers reach no other file. Every socket is non-blocking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace idehost::sockets {

using TSocket = std::intptr_t;
inline constexpr TSocket NoSocket = -1;

// What a receive or send did: a count of bytes, or one of these.
inline constexpr long WouldBlock = -1;
inline constexpr long Failed = -2;

// Once before any other call (Winsock's start-up); false when sockets cannot be had.
bool Start();
// A socket listening on 127.0.0.1:Port (0: any free port), and the port it got.
TSocket ListenOnLoopback(int Port, int& BoundPort);
// The next waiting connection with TCP_NODELAY set, so no answer waits on the peer's delayed
// acknowledgement, and the address it comes from; NoSocket when none waits.
TSocket Accept(TSocket Listener, std::string& PeerAddress);
long Receive(TSocket Socket, char* Bytes, size_t Size);  // 0: the peer closed
long Send(TSocket Socket, const char* Bytes, size_t Size);
// Sends nothing more; what the peer still sends can be read and dropped.
void ShutdownSending(TSocket Socket);
void Close(TSocket Socket);

struct TPolled {
  TSocket Socket = NoSocket;
  bool WantRead = false;
  bool WantWrite = false;
  bool Readable = false;  // a hang-up or error counts as readable: the next receive tells
  bool Writable = false;
};
// Waits up to TimeoutMs for any of Sockets to be ready.
void Poll(std::vector<TPolled>& Sockets, int TimeoutMs);

// Wakes a Poll from another thread: a datagram socket that sends to itself.
class TWaker {
 public:
  TWaker();
  ~TWaker();
  TWaker(const TWaker&) = delete;
  TWaker& operator=(const TWaker&) = delete;
  bool Ok() const { return socket_ != NoSocket; }
  TSocket Socket() const { return socket_; }
  void Wake();
  void Drain();

 private:
  TSocket socket_ = NoSocket;
};

}  // namespace idehost::sockets
