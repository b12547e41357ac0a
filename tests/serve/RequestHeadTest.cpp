// The head of a request as the page server reads it: what it takes, and what it refuses
// before reading a body.
#include <gtest/gtest.h>

#include "host/serve/RequestHead.h"

namespace {

using idehost::ReadRequestHead;
using idehost::TRequestHead;

const std::string Start = "POST /api/action HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n";

TEST(RequestHead, TakesThePagesRequests) {
  const std::string bytes = "GET /api/lines?file=My+Unit%2Epas&from=3&count HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n"
                            "X-Idehost-Token:  abc \r\nAccept: a\r\naccept: b\r\n\r\nnext";
  const TRequestHead head = ReadRequestHead(bytes);
  ASSERT_EQ(head.State, TRequestHead::Complete) << head.Reason;
  EXPECT_EQ(head.HeadBytes, bytes.size() - 4);
  EXPECT_EQ(head.Request.Method, "GET");
  EXPECT_EQ(head.Request.Path, "/api/lines");
  EXPECT_EQ(head.Request.Query, (std::map<std::string, std::string>{{"file", "My Unit.pas"}, {"from", "3"}, {"count", ""}}));
  EXPECT_EQ(head.Request.Headers.at("x-idehost-token"), "abc");
  EXPECT_EQ(head.Request.Headers.at("accept"), "a, b");
  EXPECT_TRUE(head.KeepAlive);
  EXPECT_EQ(ReadRequestHead(bytes.substr(0, 40)).State, TRequestHead::Incomplete);

  const TRequestHead post = ReadRequestHead(Start + "Content-Length: 12\r\nConnection: close\r\n\r\n");
  ASSERT_EQ(post.State, TRequestHead::Complete);
  EXPECT_EQ(post.BodyBytes, 12u);
  EXPECT_FALSE(post.KeepAlive);
}

TEST(RequestHead, RefusesFromTheHeadAlone) {
  std::string manyHeaders = Start;
  for (int i = 0; i < 65; ++i) manyHeaders += "X-" + std::to_string(i) + ": x\r\n";
  const struct {
    std::string Bytes;
    int Status;
  } cases[] = {
      {Start + "Transfer-Encoding: chunked\r\n\r\n", 411},
      {Start + "Content-Encoding: gzip\r\nContent-Length: 10\r\n\r\n", 415},
      {Start + "Content-Length: 65537\r\n\r\n", 413},
      {Start + "Content-Length: 99999999999999999999999\r\n\r\n", 413},
      {Start + "Content-Length: 1e3\r\n\r\n", 400},
      {Start + "Content-Length: -1\r\n\r\n", 400},
      {Start + "Content-Length: 1\r\ncontent-length: 1\r\n\r\n", 400},
      {Start + "HOST: 127.0.0.1:8123\r\n\r\n", 400},
      {Start + "X-Idehost-Token: a\r\nX-Idehost-Token: a\r\n\r\n", 400},
      {Start + "Expect: something\r\n\r\n", 417},
      {manyHeaders + "\r\n", 431},
      {Start + "X-Long: " + std::string(16 * 1024, 'x'), 431},
      {Start + "Bad Name: x\r\n\r\n", 400},
      {Start + " folded\r\n\r\n", 400},
      {Start + "X: a\nY: b\r\n\r\n", 400},
      {"GET /a HTTP/2.0\r\n\r\n", 505},
      {"GET a HTTP/1.1\r\n\r\n", 400},
      {"GET /a\r\n\r\n", 400},
  };
  for (const auto& [bytes, status] : cases) {
    const TRequestHead head = ReadRequestHead(bytes);
    EXPECT_EQ(head.State, TRequestHead::Refused) << bytes;
    EXPECT_EQ(head.Status, status) << bytes;
    EXPECT_FALSE(head.KeepAlive) << bytes;
  }
}

}  // namespace
