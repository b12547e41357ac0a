#include "host/serve/RequestHead.h"

#include <charconv>

#include "platform/rtl/System.h"

namespace idehost {

namespace {

constexpr std::string_view LineEnd = "\r\n";

bool IsTokenChar(char C) {
  if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(C) != std::string_view::npos;
}

bool IsToken(std::string_view Text) {
  if (Text.empty()) return false;
  for (char c : Text)
    if (!IsTokenChar(c)) return false;
  return true;
}

std::string Lower(std::string_view Text) {
  std::string lower(Text);
  for (char& c : lower) c = static_cast<char>(AsciiLower(c));
  return lower;
}

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
  return Text;
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// %XX escapes decoded, and '+' as a space in a query; a malformed escape is kept as it is.
std::string Decoded(std::string_view Text, bool PlusIsSpace) {
  std::string decoded;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '%' && i + 2 < Text.size() && HexValue(Text[i + 1]) >= 0 && HexValue(Text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(Text[i + 1]) * 16 + HexValue(Text[i + 2]));
      i += 2;
    } else {
      decoded += PlusIsSpace && Text[i] == '+' ? ' ' : Text[i];
    }
  }
  return decoded;
}

void ReadTarget(std::string_view Target, TPageRequest& Request) {
  const size_t question = Target.find('?');
  Request.Path = Decoded(Target.substr(0, question), false);
  if (question == std::string_view::npos) return;
  std::string_view query = Target.substr(question + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t equals = pair.find('=');
    if (!pair.empty())
      Request.Query.emplace(Decoded(pair.substr(0, equals), true),
                            equals == std::string_view::npos ? std::string() : Decoded(pair.substr(equals + 1), true));
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
}

TRequestHead Refused(int Status, std::string Reason) {
  TRequestHead head;
  head.State = TRequestHead::Refused;
  head.KeepAlive = false;
  head.Status = Status;
  head.Reason = std::move(Reason);
  return head;
}

std::string_view StatusText(int Status) {
  switch (Status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return Status < 400 ? "OK" : Status < 500 ? "Bad Request" : "Internal Server Error";
  }
}

}  // namespace

TRequestHead ReadRequestHead(std::string_view Bytes, const THeadLimits& Limits) {
  const size_t end = Bytes.find("\r\n\r\n");
  if (end == std::string_view::npos || end + 4 > Limits.MaxHeadBytes) {
    if (Bytes.size() >= Limits.MaxHeadBytes) return Refused(431, "the request's head is too long");
    return {};
  }
  TRequestHead head;
  head.HeadBytes = end + 4;
  std::string_view rest = Bytes.substr(0, end + 2);
  auto nextLine = [&rest] {
    const size_t at = rest.find(LineEnd);
    const std::string_view line = rest.substr(0, at);
    rest.remove_prefix(at + LineEnd.size());
    return line;
  };
  const std::string_view requestLine = nextLine();
  if (requestLine.find_first_of("\r\n") != std::string_view::npos) return Refused(400, "a line ends without CR LF");
  const size_t methodEnd = requestLine.find(' ');
  const size_t targetEnd = requestLine.find(' ', methodEnd + 1);
  if (methodEnd == std::string_view::npos || targetEnd == std::string_view::npos)
    return Refused(400, "the request line is not METHOD TARGET VERSION");
  const std::string_view method = requestLine.substr(0, methodEnd);
  const std::string_view target = requestLine.substr(methodEnd + 1, targetEnd - methodEnd - 1);
  const std::string_view version = requestLine.substr(targetEnd + 1);
  if (!IsToken(method) || target.empty() || target.front() != '/' ||
      target.find_first_of(" \t") != std::string_view::npos)
    return Refused(400, "the request line is not METHOD TARGET VERSION");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refused(505, "only HTTP/1.1 and 1.0 are served");
  head.Request.Method = std::string(method);
  ReadTarget(target, head.Request);
  head.KeepAlive = version == "HTTP/1.1";

  size_t count = 0;
  while (!rest.empty()) {
    const std::string_view line = nextLine();
    if (++count > Limits.MaxHeaders) return Refused(431, "the request has too many headers");
    if (line.find_first_of("\r\n") != std::string_view::npos) return Refused(400, "a line ends without CR LF");
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
      return Refused(400, "a header is not NAME: VALUE");
    std::string name = Lower(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (name == "transfer-encoding") return Refused(411, "a body must come with its Content-Length, not coded");
    if (name == "content-encoding") return Refused(415, "a body must not be compressed");
    const bool single = name == "host" || name == "content-length" || name == TokenHeader;
    if (!head.Request.Headers.emplace(name, std::string(value)).second) {
      if (single) return Refused(400, "the " + name + " header is given twice");
      head.Request.Headers[name] += ", " + std::string(value);
    }
  }

  const auto headerValue = [&head](const std::string& Name) {
    auto found = head.Request.Headers.find(Name);
    return found == head.Request.Headers.end() ? std::string() : Lower(found->second);
  };
  if (const std::string length = headerValue("content-length"); !length.empty()) {
    const char* end = length.data() + length.size();
    auto [ptr, error] = std::from_chars(length.data(), end, head.BodyBytes);
    if (error == std::errc::result_out_of_range) return Refused(413, "the request body is too large");
    if (error != std::errc() || ptr != end) return Refused(400, "the Content-Length is not a number");
  }
  if (head.BodyBytes > Limits.MaxBodyBytes) return Refused(413, "the request body is too large");
  if (const std::string expect = headerValue("expect"); !expect.empty()) {
    if (expect != "100-continue") return Refused(417, "only Expect: 100-continue is understood");
    head.ExpectsContinue = true;
  }
  const std::string connection = headerValue("connection");
  if (connection == "close") head.KeepAlive = false;
  if (connection == "keep-alive") head.KeepAlive = true;
  head.State = TRequestHead::Complete;
  return head;
}

std::string ResponseBytes(const TPageResponse& Response, bool KeepAlive) {
  std::string bytes = "HTTP/1.1 " + std::to_string(Response.Status) + ' ' + std::string(StatusText(Response.Status)) +
                      "\r\nContent-Type: " + Response.ContentType +
                      "\r\nContent-Length: " + std::to_string(Response.Body.size()) +
                      // The token rides in the page's address and its files: nothing is kept,
                      // framed, guessed at or sent on.
                      "\r\nCache-Control: no-store"
                      "\r\nX-Content-Type-Options: nosniff"
                      "\r\nX-Frame-Options: DENY"
                      "\r\nContent-Security-Policy: default-src 'self'; frame-ancestors 'none'"
                      "\r\nReferrer-Policy: no-referrer\r\n";
  if (!Response.Attachment.empty())
    bytes += "Content-Disposition: attachment; filename=\"" + Response.Attachment + "\"\r\n";
  if (!KeepAlive) bytes += "Connection: close\r\n";
  bytes += "\r\n";
  bytes += Response.Body;
  return bytes;
}

}  // namespace idehost
