#include "host/serve/Sockets.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace idehost::sockets {

namespace {

#ifdef _WIN32
using TNative = SOCKET;
using TPollFd = WSAPOLLFD;
constexpr int SendFlags = 0;
bool Blocked() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool SetNonBlocking(TNative Socket) {
  u_long on = 1;
  return ioctlsocket(Socket, FIONBIO, &on) == 0;
}
int PollNative(TPollFd* Fds, size_t Count, int TimeoutMs) {
  return WSAPoll(Fds, static_cast<ULONG>(Count), TimeoutMs);
}
void CloseNative(TNative Socket) { closesocket(Socket); }
#else
using TNative = int;
using TPollFd = pollfd;
constexpr int SendFlags = MSG_NOSIGNAL;  // a peer gone is a failed send, not SIGPIPE
bool Blocked() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
bool SetNonBlocking(TNative Socket) {
  const int flags = fcntl(Socket, F_GETFL, 0);
  return flags >= 0 && fcntl(Socket, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(Socket, F_SETFD, FD_CLOEXEC) == 0;
}
int PollNative(TPollFd* Fds, size_t Count, int TimeoutMs) {
  return poll(Fds, static_cast<nfds_t>(Count), TimeoutMs);
}
void CloseNative(TNative Socket) { close(Socket); }
#endif

TNative Native(TSocket Socket) { return static_cast<TNative>(Socket); }
TSocket Wrapped(TNative Socket) { return static_cast<TSocket>(Socket); }
bool Valid(TNative Socket) {
#ifdef _WIN32
  return Socket != INVALID_SOCKET;
#else
  return Socket >= 0;
#endif
}

sockaddr_in Loopback(int Port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(Port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int BoundPortOf(TNative Socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return -1;
  return ntohs(address.sin_port);
}

}  // namespace

bool Start() {
#ifdef _WIN32
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
#else
  return true;
#endif
}

TSocket ListenOnLoopback(int Port, int& BoundPort) {
  const TNative listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (!Valid(listener)) return NoSocket;
  const int on = 1;
#ifdef _WIN32
  // No other process may bind the port too and take the page's connections and its token.
  setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
#else
  // A port just left by an earlier run can be taken again at once.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
  const sockaddr_in address = Loopback(Port);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0 || !SetNonBlocking(listener) || (BoundPort = BoundPortOf(listener)) < 0) {
    CloseNative(listener);
    return NoSocket;
  }
  return Wrapped(listener);
}

TSocket Accept(TSocket Listener, std::string& PeerAddress) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  const TNative socket = accept(Native(Listener), reinterpret_cast<sockaddr*>(&peer), &size);
  if (!Valid(socket)) return NoSocket;
  const int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  if (!SetNonBlocking(socket)) {
    CloseNative(socket);
    return NoSocket;
  }
  char text[INET_ADDRSTRLEN] = {};
  PeerAddress = inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text) ? text : "";
  return Wrapped(socket);
}

long Receive(TSocket Socket, char* Bytes, size_t Size) {
  const auto got = recv(Native(Socket), Bytes, static_cast<int>(Size), 0);
  if (got >= 0) return static_cast<long>(got);
  return Blocked() ? WouldBlock : Failed;
}

long Send(TSocket Socket, const char* Bytes, size_t Size) {
  const auto sent = send(Native(Socket), Bytes, static_cast<int>(Size), SendFlags);
  if (sent >= 0) return static_cast<long>(sent);
  return Blocked() ? WouldBlock : Failed;
}

void ShutdownSending(TSocket Socket) {
#ifdef _WIN32
  shutdown(Native(Socket), SD_SEND);
#else
  shutdown(Native(Socket), SHUT_WR);
#endif
}

void Close(TSocket Socket) {
  if (Socket != NoSocket) CloseNative(Native(Socket));
}

void Poll(std::vector<TPolled>& Sockets, int TimeoutMs) {
  std::vector<TPollFd> fds(Sockets.size());
  for (size_t i = 0; i < Sockets.size(); ++i) {
    fds[i].fd = Native(Sockets[i].Socket);
    fds[i].events = static_cast<short>((Sockets[i].WantRead ? POLLIN : 0) | (Sockets[i].WantWrite ? POLLOUT : 0));
  }
  const int ready = PollNative(fds.data(), fds.size(), TimeoutMs);
  for (size_t i = 0; i < Sockets.size(); ++i) {
    const short events = ready > 0 ? fds[i].revents : 0;
    Sockets[i].Readable = (events & (POLLIN | POLLHUP | POLLERR)) != 0;
    Sockets[i].Writable = (events & (POLLOUT | POLLERR)) != 0;
  }
}

TWaker::TWaker() {
  const TNative socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (!Valid(socket)) return;
  sockaddr_in address = Loopback(0);
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    address.sin_port = htons(static_cast<uint16_t>(BoundPortOf(socket)));
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && SetNonBlocking(socket)) {
      socket_ = Wrapped(socket);
      return;
    }
  }
  CloseNative(socket);
}

TWaker::~TWaker() {
  Close(socket_);
}

void TWaker::Wake() {
  const char byte = 0;
  Send(socket_, &byte, 1);
}

void TWaker::Drain() {
  char bytes[64];
  while (Receive(socket_, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace idehost::sockets
