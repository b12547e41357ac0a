// The head of an HTTP/1.1 request (request line and headers) read from the bytes a client
// sent, with the limits that let the server refuse a request before it reads its body: a
// head that is too long or has too many headers, a duplicated Host, Content-Length or token,
// a body coded in a way the page never sends, or a body over the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/serve/PageRequests.h"

namespace idehost {

struct THeadLimits {
  size_t MaxHeadBytes = 16 * 1024;
  size_t MaxHeaders = 64;
  size_t MaxBodyBytes = MaxRequestBodyBytes;
};

struct TRequestHead {
  enum TState { Incomplete, Complete, Refused };
  TState State = Incomplete;
  size_t HeadBytes = 0;  // through the blank line that ends the head
  size_t BodyBytes = 0;  // as Content-Length gives it
  bool KeepAlive = true;
  bool ExpectsContinue = false;
  TPageRequest Request;  // the body still empty
  // When refused: the status to answer and why.
  int Status = 0;
  std::string Reason;
};

// Reads the head at the start of Bytes; Incomplete while its blank line has not arrived and
// the limit has not been passed.
TRequestHead ReadRequestHead(std::string_view Bytes, const THeadLimits& Limits = {});

// A whole response as one block of bytes, the headers every answer carries included.
std::string ResponseBytes(const TPageResponse& Response, bool KeepAlive);

}  // namespace idehost
