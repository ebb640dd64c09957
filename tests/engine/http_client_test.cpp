/*
 * Drives the HTTP client against a real server on the loopback address, so that status codes,
 * broken transfers, time-outs and downloads travel over actual sockets. The server runs on its own
 * thread and is shared by the whole suite; each of its paths produces one kind of answer. The
 * client does its work only while it is polled, so tests send a request and then poll until it is
 * done or a time limit passes. They then check the outcome, status, body, error text and any files
 * left on disk.
 */
#include "engine/net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "../support/closed_port.h"
#include "engine/core/error.h"
#include "engine/files/files.h"
#include "file_size_limit.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpOutcome;
using engine::HttpRequest;

// A real HTTP server on a loopback port of its own, serving on a background thread.
class LoopbackServer {
 public:
  // Far above the 4096-byte cap used by the failing download test, so that download is sure to hit
  // it.
  static constexpr std::size_t BigSize = 200 * 1000;

  LoopbackServer() {
    // A worker waits at most a second for another request on an idle connection, which keeps the
    // join in the destructor short.
    server_.set_keep_alive_timeout(1);
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server_.Get("/not-modified", [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    server_.Get("/to-disk",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Answers after about two seconds, 200 naps of 10 ms. It checks the flag between naps so
      // that shutting down need not wait for the rest.
      for (int i = 0; i < 200 && !stopping_; ++i) std::this_thread::sleep_for(10ms);
      res.set_content("late", "text/plain");
    });
    server_.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
      // Promises 1000 bytes, sends 100, then hangs up.
      res.set_content_provider(1000, "application/octet-stream", [](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write(std::string(100, 'd').data(), 100);
        // Returning false gives up the transfer, so the client has a 200 status but too few bytes.
        return false;
      });
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(BigBody(), "application/octet-stream");
    });
    server_.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(4000, "application/octet-stream",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // Four chunks of 1000 bytes with a pause before each but the
                                 // first spread the answer over about 180 ms, long enough for a
                                 // polling client to see partial progress.
                                 if (offset > 0) std::this_thread::sleep_for(60ms);
                                 sink.write(std::string(1000, 't').data(), 1000);
                                 return true;
                               });
    });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      nlohmann::json params = nlohmann::json::object();
      // The server library has already decoded these, so they show what a form's fields look like
      // on the receiving side. A repeated name would keep the last value.
      for (const auto& [name, value] : req.params) params[name] = value;
      nlohmann::json answer = {
          {"method", req.method},
          {"body", req.body},
          {"contentType", req.get_header_value("Content-Type")},
          {"contentLength", req.get_header_value("Content-Length")},
          {"token", req.get_header_value("Token")},
          {"appRequest", req.get_header_value("App-Request")},
          {"params", params},
      };
      res.set_header("X-Echo", "yes");
      res.set_content(answer.dump(), "application/json");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);

    // The system picks a free port, so parallel runs do not collide. Binding before the thread
    // starts means that the port is known and fixed when the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }

  ~LoopbackServer() {
    // Set first so that a /slow handler ends early; stop and join would otherwise wait for it.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }

  static std::string BigBody() {
    std::string body(BigSize, '\0');
    // A fixed pattern that can be rebuilt for comparison: the steps of 7 give a, h, o, v, c and so
    // on through all 26 letters, so missing or shifted bytes would show.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7) % 26);
    return body;
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

using testsupport::ClosedPort;

class HttpClientTest : public testing::Test {
 protected:
  // One server serves every test in the suite, which saves starting a thread and waiting for it
  // each time.
  static void SetUpTestSuite() { server_ = new LoopbackServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  static std::string Url(const std::string& path) { return server_->Url(path); }

  // Drives the client as the frame loop would, with a real-time guard.
  static void WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) HttpClient::Instance().Poll(20);
  }

  static void Run(const std::shared_ptr<HttpRequest>& request) {
    HttpClient::Instance().Send(request);
    WaitUntil([&] { return request->IsDone(); });
    // A fatal failure here leaves only this helper; the calling test goes on and will still read
    // the unfinished request.
    ASSERT_TRUE(request->IsDone()) << request->Url() << " never finished";
  }

  static nlohmann::json Echo(const std::shared_ptr<HttpRequest>& request) {
    Run(request);
    // On a failure the parse below may throw on a body that is not JSON, so the error text is
    // reported first.
    EXPECT_EQ(request->Outcome(), HttpOutcome::Success) << request->ErrorText();
    return nlohmann::json::parse(request->Body());
  }

  static LoopbackServer* server_;
};

LoopbackServer* HttpClientTest::server_ = nullptr;

TEST_F(HttpClientTest, OutcomeClasses) {
  TempFolder dir;
  // Kept for the whole test so that its address goes on refusing connections until the request has
  // been made.
  ClosedPort refusing;
  struct Case {
    std::shared_ptr<HttpRequest> request;
    HttpOutcome outcome;
    long status;
    std::string body;
  };
  // A 304 counts as success, though it has no body. The redirect to a file address stops with its
  // own status of 302: a server must not be able to point the client at local files.
  const Case cases[] = {
      {HttpRequest::Get(Url("/ok")), HttpOutcome::Success, 200, "hello"},
      {HttpRequest::Head(Url("/ok")), HttpOutcome::Success, 200, ""},
      {HttpRequest::Get(Url("/redirect")), HttpOutcome::Success, 200, "hello"},
      {HttpRequest::Get(Url("/not-modified")), HttpOutcome::Success, 304, ""},
      {HttpRequest::Get(Url("/missing")), HttpOutcome::ProtocolError, 404, "no such page"},
      {HttpRequest::Get(Url("/drop")), HttpOutcome::ConnectionError, 200, ""},
      {HttpRequest::Get(refusing.Url()), HttpOutcome::ConnectionError, 0, ""},
      {HttpRequest::Get(Url("/to-disk")), HttpOutcome::ConnectionError, 302, ""},
      {HttpRequest::Get("file://" + dir / "missing.txt"), HttpOutcome::ConnectionError, 0, ""},
  };
  for (const Case& c : cases) {
    Run(c.request);
    const HttpRequest& r = *c.request;
    EXPECT_EQ(r.Outcome(), c.outcome) << r.Method() << " " << r.Url() << ": " << r.ErrorText();
    EXPECT_EQ(r.Status(), c.status) << r.Url();
    // After a broken connection the body may hold part of the data, so its contents are not pinned
    // down.
    if (c.outcome != HttpOutcome::ConnectionError) {
      EXPECT_EQ(r.Body(), c.body) << r.Url();
    }
    // Both sides are compared as booleans: the error text is empty exactly when the request
    // succeeded.
    EXPECT_EQ(r.ErrorText().empty(), c.outcome == HttpOutcome::Success) << r.Url() << ": " << r.ErrorText();
  }
  // Index 4 is the /missing request, so a case inserted before it must move this number.
  EXPECT_EQ(cases[4].request->ErrorText(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(HttpClient::Instance().InFlight(), 0u);
}

TEST_F(HttpClientTest, PutKeepsTheBodyAndItsContentType) {
  auto request = HttpRequest::Post(Url("/echo"), R"({"voice":"ana"})", "application/json");
  // Changing the method after building a POST must keep the body and its type, not turn it into a
  // bare PUT.
  request->SetMethod("PUT");
  auto seen = Echo(request);
  EXPECT_EQ(seen["method"], "PUT");
  EXPECT_EQ(seen["body"], R"({"voice":"ana"})");
  EXPECT_EQ(seen["contentType"], "application/json");
  // The server sends X-Echo, but the client stores names in lower case, so the lookup must use
  // that form.
  EXPECT_EQ(request->ResponseHeaders().at("x-echo"), "yes");
}

TEST_F(HttpClientTest, AnEmptyFormIsAnEmptyBodyWithItsHeaders) {
  auto request = HttpRequest::PostForm(Url("/echo"), {});
  request->SetHeader("Token", "abc123");
  request->SetHeader("App-Request", "1");
  auto seen = Echo(request);
  EXPECT_EQ(seen["method"], "POST");
  EXPECT_EQ(seen["body"], "");
  // An explicit length of 0 shows that a body was sent and was empty, not left out.
  EXPECT_EQ(seen["contentLength"], "0");
  EXPECT_EQ(seen["contentType"], "application/x-www-form-urlencoded");
  EXPECT_EQ(seen["token"], "abc123");
  EXPECT_EQ(seen["appRequest"], "1");
}

TEST_F(HttpClientTest, FormFieldsAreUrlEncoded) {
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"a b", "1&2=3"}, {"ü", "x+y/z%"}, {"empty", ""}, {"line", "one\ntwo"}};
  auto request = HttpRequest::PostForm(Url("/echo"), fields);
  auto seen = Echo(request);
  // Spaces become %20 and not a plus sign, and a real plus is escaped as %2B. Text is escaped byte
  // by byte, so the two UTF-8 bytes of ü give %C3%BC.
  EXPECT_EQ(seen["body"], "a%20b=1%262%3D3&%C3%BC=x%2By%2Fz%25&empty=&line=one%0Atwo");
  for (const auto& [name, value] : fields) EXPECT_EQ(seen["params"][name], value) << name;
}

TEST_F(HttpClientTest, MalformedMethodsAndHeadersAreRefused) {
  auto request = HttpRequest::Get(Url("/ok"));
  // One case each for an empty name, a space, a line break that would start a new header, and a
  // digit.
  for (const char* method : {"", "PU T", "GET\r\nX: 1", "P0ST"}) {
    EXPECT_THROW(request->SetMethod(method), engine::Error) << method;
  }
  EXPECT_THROW(request->SetHeader("X-Evil", "a\r\nInjected: 1"), engine::Error);
  // The refused calls left the request as it was.
  EXPECT_EQ(request->Method(), "GET");
}

TEST_F(HttpClientTest, ATimeOutIsAConnectionError) {
  auto request = HttpRequest::Get(Url("/slow"));
  // The path answers after about two seconds, so finishing within 1.5 shows that the time-out
  // ended the request and not the server.
  request->SetTimeout(0.3);
  auto start = std::chrono::steady_clock::now();
  Run(request);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
  EXPECT_NE(request->ErrorText().find("timed out"), std::string::npos) << request->ErrorText();
}

TEST_F(HttpClientTest, AbortEndsTheRequestAtOnce) {
  auto request = HttpRequest::Get(Url("/slow"));
  HttpClient::Instance().Send(request);
  // Gives the request time to reach the server, so that the abort hits a transfer under way.
  for (int i = 0; i < 5; ++i) HttpClient::Instance().Poll(10);
  request->Abort();
  // No poll comes between the abort and these checks: the request must be finished and out of the
  // client's list when Abort returns.
  EXPECT_TRUE(request->Done().IsDone());
  EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
  EXPECT_EQ(request->ErrorText(), "Request aborted");
  EXPECT_EQ(HttpClient::Instance().InFlight(), 0u);

  auto finished = HttpRequest::Get(Url("/ok"));
  Run(finished);
  finished->Abort();
  EXPECT_EQ(finished->Outcome(), HttpOutcome::Success) << "aborting a finished request changes nothing";

  auto unsent = HttpRequest::Get(Url("/ok"));
  unsent->Abort();
  // Sending a request that was already aborted must not start it; it stays finished with the same
  // error.
  HttpClient::Instance().Send(unsent);
  EXPECT_EQ(unsent->ErrorText(), "Request aborted");
  EXPECT_EQ(HttpClient::Instance().InFlight(), 0u);
}

TEST_F(HttpClientTest, RequestsTheCallerLetGoOfStillCompleteAndAreReleased) {
  std::vector<std::weak_ptr<HttpRequest>> released;
  for (const char* path : {"/ok", "/big", "/missing"}) {
    auto request = HttpRequest::Get(Url(path));
    HttpClient::Instance().Send(request);
    // Only a weak pointer is kept, and the loop's own pointer goes at the end of each round, so
    // from then on the client alone keeps the request alive.
    released.push_back(request);
  }
  EXPECT_EQ(HttpClient::Instance().InFlight(), 3u);
  WaitUntil([] { return HttpClient::Instance().InFlight() == 0; });
  // Expired pointers show that the client let go of each request once it had finished, whatever
  // its outcome.
  for (const auto& request : released) EXPECT_TRUE(request.expired());
}

TEST_F(HttpClientTest, DownloadToFileRenamesIntoPlaceOnSuccess) {
  TempFolder dir;
  std::string target = dir / "pack.zip";
  engine::WriteFileAtomic(target, "old");
  auto request = HttpRequest::Get(Url("/big"));
  request->DownloadToFile(target);
  Run(request);
  EXPECT_EQ(request->Outcome(), HttpOutcome::Success) << request->ErrorText();
  // The bytes went to the file, so the body in memory stays empty.
  EXPECT_EQ(request->Body(), "");
  EXPECT_EQ(engine::ReadFile(target), LoopbackServer::BigBody());
  EXPECT_EQ(request->DownloadedBytes(), LoopbackServer::BigSize);
  // The data is collected under another name until it is complete; the exact listing shows that
  // this name is gone.
  EXPECT_EQ(dir.Contents(), std::vector<std::string>{"pack.zip"});
}

TEST_F(HttpClientTest, AFailedDownloadLeavesTheOldFileAndNoTemporary) {
  struct Case {
    std::string path;
    HttpOutcome outcome;
    std::string body;
    rlim_t sizeLimit;
  };
  const Case cases[] = {
      {"/missing", HttpOutcome::ProtocolError, "no such page", RLIM_INFINITY},
      {"/drop", HttpOutcome::ConnectionError, "", RLIM_INFINITY},
      {"/big", HttpOutcome::DataProcessingError, "", 4096},  // as on a full disk
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::string target = dir / "pack.zip";
    // Written before the cap is set, so only the download itself runs under it.
    engine::WriteFileAtomic(target, "old");
    auto request = HttpRequest::Get(Url(c.path));
    request->DownloadToFile(target);
    {
      // The cap holds for the whole process, including the server's thread, but it limits files
      // and not sockets, so the server can still send everything. The block lifts it before the
      // folder is checked.
      FileSizeLimit limit(c.sizeLimit);
      Run(request);
    }
    EXPECT_EQ(request->Outcome(), c.outcome) << c.path << ": " << request->ErrorText();
    EXPECT_EQ(request->Body(), c.body) << c.path;
    EXPECT_EQ(engine::ReadFile(target), "old") << c.path;
    EXPECT_EQ(dir.Contents(), std::vector<std::string>{"pack.zip"}) << c.path;
  }
}

TEST_F(HttpClientTest, AnUnwritableDownloadTargetIsADataProcessingError) {
  TempFolder dir;
  engine::WriteFileAtomic(dir / "plain", "a file, not a folder");
  auto request = HttpRequest::Get(Url("/ok"));
  // The parent is a plain file, so the target cannot be opened. The server would answer normally,
  // which leaves the local disk as the only cause of failure.
  request->DownloadToFile(dir / "plain/pack.zip");
  Run(request);
  EXPECT_EQ(request->Outcome(), HttpOutcome::DataProcessingError);
  EXPECT_NE(request->ErrorText().find(dir / "plain/pack.zip"), std::string::npos) << request->ErrorText();
}

TEST_F(HttpClientTest, DownloadProgressRisesToOne) {
  TempFolder dir;
  auto request = HttpRequest::Get(Url("/trickle"));
  request->DownloadToFile(dir / "slow.bin");
  HttpClient::Instance().Send(request);
  std::vector<double> seen;
  WaitUntil([&] {
    // Sampled before every poll and once more when the request is done, so the list runs from the
    // start to the final value.
    seen.push_back(request->DownloadProgress());
    return request->IsDone();
  });
  ASSERT_EQ(request->Outcome(), HttpOutcome::Success) << request->ErrorText();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Rules out a progress that jumps straight from 0 to 1, which the sorted check alone would
  // accept.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 1; }));
  EXPECT_EQ(request->DownloadProgress(), 1.0);
  EXPECT_EQ(request->DownloadedBytes(), 4000u);
}

TEST_F(HttpClientTest, LoadsALocalFileThroughAFileAddress) {
  TempFolder dir;
  std::string path = dir / "clip.wav";
  // The explicit length keeps the two NUL bytes, which would otherwise cut the text to four
  // characters.
  engine::WriteFileAtomic(path, std::string("RIFF\0\0", 6));
  // A file address given by the caller is allowed, unlike one reached through a redirect. The path
  // is absolute, so the address has three slashes.
  auto request = HttpRequest::Get("file://" + path);
  Run(request);
  EXPECT_EQ(request->Outcome(), HttpOutcome::Success) << request->ErrorText();
  EXPECT_EQ(request->Body(), std::string("RIFF\0\0", 6));
}

}  // namespace
