/*
 * Checks that a running server bounds what a client can cost it, in body size and in time.
 * Oversized or slow requests go through RawConnection, because an ordinary HTTP client would
 * finish its request properly; requests within the limits use httplib. Tricklers holds many
 * unfinished requests open in the background while a normal client asks for answers. The size
 * tests take values on both sides of a limit, and the timing tests wait for a bounded time so that
 * a hang shows up as a failure.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content_folder.h"
#include "support/raw_connection.h"
#include "support/server_process.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ContentFolder;
using testsupport::RawConnection;
using testsupport::ServerProcess;

// Only a sanity bound: a server that holds its limits answers these at once.
constexpr auto Sanity = 15s;

class RequestLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written before the server starts; the slow-client test later fetches this file through the
    // app port.
    content.Write("data/700/config.json", R"({"version":1})");
    server.Start({"--content", content.Root().string()});
  }

  ContentFolder content;
  ServerProcess server;
};

TEST_F(RequestLimitsTest, BodyOverTheRouteLimitIsRefusedBeforeItIsRead) {
  struct Case {
    std::string name;
    bool cdn;
    std::string head;
    std::string status;
  };
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  // Sizes sit just past a limit or far beyond it: 8193 is 8192 + 1, 1048577 is 2^20 + 1, and
  // 2147483648 is 2^31, one more than a signed 32-bit integer holds.
  const std::vector<Case> cases = {
      {"2 GiB form, no token", false, "POST /api/actionLog/ HTTP/1.1\r\n" + form + "Content-Length: 2147483648\r\n",
       "413"},
      {"form one byte over", false, "POST /api/ai/getAdvice HTTP/1.1\r\n" + form + "Content-Length: 8193\r\n", "413"},
      {"token form of a megabyte", false,
       "POST /dev/identity/token HTTP/1.1\r\n" + form + "Content-Length: 1048576\r\n", "413"},
      {"profile one byte over", false,
       "PUT /api/profiles/someone HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 1048577\r\n", "413"},
      {"new profile of 2 GiB", false,
       "POST /api/profiles/ HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 2147483648\r\n", "413"},
      {"content with a body", true, "GET /data/700/config.json HTTP/1.1\r\nContent-Length: 2147483648\r\n", "413"},
      {"asks to go on before sending", false,
       "PUT /__echo HTTP/1.1\r\nContent-Type: text/plain\r\nExpect: 100-continue\r\nContent-Length: 2147483648\r\n",
       "413"},
      {"unknown path", false, "POST /nowhere HTTP/1.1\r\nContent-Length: 2147483648\r\n", "413"},
      {"chunked, length unknown", false, "POST /api/actionLog/ HTTP/1.1\r\n" + form + "Transfer-Encoding: chunked\r\n",
       "411"},
      {"compressed, length unknown", false,
       "PUT /api/profiles/someone HTTP/1.1\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
       "Content-Length: 20\r\n",
       "415"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(c.cdn ? server.CdnPort() : server.AppPort());
    // A few bytes of the body only: the answer must not wait for the rest.
    ASSERT_TRUE(connection.Send(c.head + "Host: 127.0.0.1\r\n\r\n5\r\nabcde"));
    EXPECT_TRUE(connection.Closed(Sanity)) << "the connection is closed after the answer";
    // "HTTP/1.1 413" is exactly 12 characters. Comparing the very start of the answer also means
    // that a "100 Continue" sent ahead of the refusal would fail the case that asks for it.
    EXPECT_EQ(connection.Received().substr(0, 12), "HTTP/1.1 " + c.status) << connection.Received();
  }
}

TEST_F(RequestLimitsTest, BodyUpToTheLimitIsTakenAndTheConnectionKept) {
  httplib::Client app(server.AppUrl());
  const std::string megabyte(1 << 20, 'x');
  // The second round shows that taking one body of full size does not stop the server from taking
  // another.
  for (int round = 0; round < 2; ++round) {
    const auto echoed = app.Post("/__echo", megabyte, "text/plain");
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->status, 200);
    EXPECT_NE(echoed->body.find(megabyte), std::string::npos);
  }
  // Exactly 8192 bytes, one fewer than the form refused with 413 above.
  const auto advice = app.Post("/api/ai/getAdvice", std::string(8192, 'a'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(advice);
  EXPECT_EQ(advice->status, 401) << "a form at the limit gets as far as the token check";
}

// Clients that send their request a header line at a time, slower than any single read waits.
class Tricklers {
 public:
  // The start text must not contain the blank line that ends a head, or the requests would be
  // complete. The thread starts last, when the list of connections no longer changes, so it can
  // walk the list without a lock.
  Tricklers(int port, int count, const std::string& start) {
    for (int i = 0; i < count; ++i) {
      connections.push_back(std::make_unique<RawConnection>(port));
      connections.back()->Send(start);
    }
    feeder = std::thread([this] {
      while (!stopping) {
        for (auto& connection : connections) connection->Send("X-Slow: 1\r\n");
        // Waits about two seconds between rounds (20 times 100 ms) in short steps, so that the
        // destructor is not held up for a whole pause.
        for (int i = 0; i < 20 && !stopping; ++i) std::this_thread::sleep_for(100ms);
      }
    });
  }
  // The flag has to be set before the join, or the loop would not end. Joining here keeps the
  // connections alive while the thread uses them, and destroying a thread that is still joinable
  // would end the program.
  ~Tricklers() {
    stopping = true;
    feeder.join();
  }

 private:
  std::vector<std::unique_ptr<RawConnection>> connections;
  std::atomic<bool> stopping = false;
  std::thread feeder;
};

TEST_F(RequestLimitsTest, SlowClientsDoNotKeepOthersWaiting) {
  // Lives until the end of the test, so the 200 requests are still open while the client below is
  // served.
  const Tricklers slow(server.AppPort(), 200, "GET /__faults HTTP/1.1\r\nHost: 127.0.0.1\r\n");

  httplib::Client app(server.AppUrl());
  app.set_read_timeout(Sanity);
  for (const std::string path : {"/__faults", "/app-data/data/700/config.json"}) {
    SCOPED_TRACE(path);
    const auto answer = app.Get(path);
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
  }
}

TEST_F(RequestLimitsTest, HeadsAndBodiesSentTooSlowlyAreCutOff) {
  RawConnection head(server.AppPort());
  RawConnection body(server.AppPort());
  ASSERT_TRUE(head.Send("GET /__faults HTTP/1.1\r\n"));
  ASSERT_TRUE(body.Send("POST /__echo HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n"));
  // A byte or a line a second: each read gets something well within its own time-out.
  const auto deadline = std::chrono::steady_clock::now() + 2 * Sanity;
  // Stops as soon as both connections are closed, or after 30 s. The results of Send are ignored,
  // since the server may close one connection while the other is still being fed.
  while ((!head.Closed() || !body.Closed()) && std::chrono::steady_clock::now() < deadline) {
    head.Send("X-Slow: 1\r\n");
    body.Send("x");
    std::this_thread::sleep_for(1s);
  }
  EXPECT_TRUE(head.Closed()) << "a head that never ends";
  EXPECT_TRUE(body.Closed()) << "a body that would take 1000 s";
}

}  // namespace
