/*
 * Sends real requests to a local server and checks the body, error text or outcome that comes
 * back. The server is started once for the suite. Its /__echo route returns the request as JSON,
 * which lets a test see the method, headers and body that went out. Injected delays and a status
 * 500 stand for slow and failing answers, and a closed port for no answer. Await drives a task to
 * its end; the cancellation tests first send a request and then wrap it in a second task tied to a
 * token.
 */
#include "app/net/requester.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "../support/closed_port.h"
#include "app/content/base_urls.h"
#include "app_test_fixture.h"
#include "engine/core/cancellation.h"
#include "engine/core/error.h"
#include "engine/util/json_record.h"
#include "suite_server.h"

namespace {

using app::Requester;
using app::WebRequestExtensions;
using engine::HttpOutcome;
using engine::HttpRequest;
using Clock = std::chrono::steady_clock;

using testsupport::ClosedPort;

// One stand-in server for the suite: a few content files and the slow and failing paths.
class RequesterTest : public apptest::AppTestFixture {
 protected:
  // Must stay above Requester::HeadTimeoutSeconds, so that the slow path can end only by the
  // client's own limit. It is also the upper bound of the time that test accepts.
  static constexpr int HeadDelaySeconds = 6;
  // Long enough to tell a cancelled wait from one that simply got its answer: the test demands an
  // end before WaitDelaySeconds - 1, which is 3 seconds.
  static constexpr int WaitDelaySeconds = 4;

  // A fault path works as a prefix: app:/app-data/slow also delays /app-data/slow.txt. No file is
  // written for broken.txt, yet it answers 500 and not 404, because the fault covers it.
  static void SetUpTestSuite() {
    server_.Content().Write("hello.txt", "hello, Ünïcode");
    server_.Content().Write("slow.txt", "late");
    server_.Content().Write("wait.txt", "late");
    server_.Start({"--token", app::BaseUrls::apiToken, "--fault",
                   "app:/app-data/slow=delay:" + std::to_string(HeadDelaySeconds), "--fault",
                   "app:/app-data/wait=delay:" + std::to_string(WaitDelaySeconds), "--fault",
                   "app:/app-data/broken=status:500"});
  }
  static void TearDownTestSuite() { server_.Stop(); }

  // Nothing is inserted between the two parts, so callers pass the path with its leading slash.
  static std::string Url(const std::string& path) { return server_->AppUrl() + path; }

  // The message of the error a failed task ended with.
  template <class T>
  static std::string ErrorOf(engine::Task<T> task) {
    // Only engine::Error is turned into text. An exception of another type leaves the helper and
    // fails the calling test.
    try {
      Await(task);
    } catch (const engine::Error& e) {
      return e.what();
    }
    // Reached only when Await returned normally. ADD_FAILURE records the failure but does not
    // leave the function, so an empty text still goes back to the caller.
    ADD_FAILURE() << "the task did not fail";
    return {};
  }

  static engine::Json Echoed(engine::Task<std::string> task) { return engine::Json::parse(Await(task)); }

  // Static because the suite's set-up and tear-down are static and the tests share one running
  // server.
  static inline apptest::SuiteServer server_;
};

// The second request goes to the echo route, since only the server's view of it can show that no
// token or App-Request header was added.
TEST_F(RequesterTest, GetDataYieldsTheBodyAndSendsNoHeadersOfItsOwn) {
  EXPECT_EQ(Await(Requester::GetData(Url("/app-data/hello.txt"))), "hello, Ünïcode");

  const engine::Json echo = Echoed(Requester::GetData(Url("/__echo")));
  EXPECT_EQ(echo["method"], "GET");
  EXPECT_FALSE(echo["headers"].contains("Token"));
  EXPECT_FALSE(echo["headers"].contains("App-Request"));
}

// The expected message is the address followed by the answer's body, for example "...broken.txt:
// Injected status 500". Without an answer the body is empty and the message ends in a colon and a
// space.
TEST_F(RequesterTest, AFailedGetDataCarriesTheAddressAndTheAnswer) {
  ClosedPort closed;
  struct Case {
    const char* name;
    std::string url;
    std::string body;
  };
  const Case cases[] = {
      {"404", Url("/app-data/missing.txt"), "Not found: /app-data/missing.txt"},
      {"500", Url("/app-data/broken.txt"), "Injected status 500"},
      {"no answer", closed.Url("/hello.txt"), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(Requester::GetData(c.url)), "Request error to url " + c.url + ": " + c.body) << c.name;
  }
}

// JSON sends carry the token but not App-Request, which is what sets them apart from form sends.
// PUT is tried as well, to show that body and content type do not depend on POST.
TEST_F(RequesterTest, JsonSendKeepsBodyAndContentTypeWhateverTheMethod) {
  const std::string json = R"({"voice":"ana","phrases":["I am calm"]})";
  for (const char* method : {"POST", "PUT"}) {
    const engine::Json echo = Echoed(Requester::Send(Url("/__echo"), json, method));
    EXPECT_EQ(echo["method"], method);
    EXPECT_EQ(echo["body"], json) << method;
    EXPECT_EQ(echo["headers"]["Content-Type"], "application/json") << method;
    EXPECT_EQ(echo["headers"]["Token"], app::BaseUrls::apiToken) << method;
    EXPECT_FALSE(echo["headers"].contains("App-Request")) << method;
  }
}

// In the value "a b&c=d" the space becomes %20, & becomes %26 and = becomes %3D, so the separators
// between fields stay unambiguous. An empty form gives an empty body but keeps the form content
// type and both headers.
TEST_F(RequesterTest, FormSendIsUrlEncodedWithBothHeaders) {
  struct Case {
    const char* name;
    app::FormData form;
    const char* body;
  };
  const Case cases[] = {
      {"no form", {}, ""},
      {"two fields", {{"type", "1"}, {"param", "a b&c=d"}}, "type=1&param=a%20b%26c%3Dd"},
  };
  for (const auto& c : cases) {
    const engine::Json echo = Echoed(Requester::Send(Url("/__echo"), c.form, "POST"));
    EXPECT_EQ(echo["method"], "POST") << c.name;
    EXPECT_EQ(echo["body"], c.body) << c.name;
    EXPECT_EQ(echo["headers"]["Token"], app::BaseUrls::apiToken) << c.name;
    EXPECT_EQ(echo["headers"]["App-Request"], "1") << c.name;
    EXPECT_EQ(echo["headers"]["Content-Type"], "application/x-www-form-urlencoded") << c.name;
  }
}

TEST_F(RequesterTest, TheActionLogTakesTheFormSend) {
  EXPECT_EQ(Await(Requester::Send(Url("/api/actionLog/"), app::FormData{{"type", "5"}}, "POST")),
            R"({"success":true})");
  const engine::Json actions = engine::Json::parse(Await(Requester::GetData(Url("/__actions"))));
  // back() looks at the newest stored report, so earlier entries do not disturb the comparison.
  EXPECT_EQ(actions["actions"].back(), engine::Json({{"type", "5"}}));
}

TEST_F(RequesterTest, AMethodTheClientRefusesFailsBeforeSending) {
  // The request log belongs to the whole suite, so the test compares with a count taken beforehand
  // and not with zero.
  const std::size_t before = server_->RequestLogLines().size();
  for (const char* method : {"", "PU T", "GET\r\nX"}) {
    // The argument's type picks the overload: std::string sends JSON, FormData sends a form. Both
    // have to refuse the method.
    EXPECT_THROW(Await(Requester::Send(Url("/api/actionLog/"), std::string("{}"), method)), engine::Error) << method;
    EXPECT_THROW(Await(Requester::Send(Url("/api/actionLog/"), app::FormData{}, method)), engine::Error) << method;
  }
  EXPECT_EQ(server_->RequestLogLines().size(), before) << "nothing reached the server";
}

// A refused request and a failed connection both come back as false. CheckHead does not throw for
// them, or Await would end the test.
TEST_F(RequesterTest, CheckHeadIsTrueOnlyForSuccess) {
  ClosedPort closed;
  struct Case {
    const char* name;
    std::string url;
    bool expected;
  };
  const Case cases[] = {
      {"a file", Url("/app-data/hello.txt"), true},
      {"404", Url("/app-data/missing.txt"), false},
      {"500", Url("/app-data/broken.txt"), false},
      {"closed port", closed.Url("/hello.txt"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Await(Requester::CheckHead(c.url)), c.expected) << c.name;
}

TEST_F(RequesterTest, CheckHeadGivesUpAfterFiveSeconds) {
  const auto start = Clock::now();
  EXPECT_FALSE(Await(Requester::CheckHead(Url("/app-data/slow.txt"))));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // With a limit of five seconds the accepted span runs from 4.5 to 6 seconds. The lower bound
  // rules out an early failure, the upper one a wait for the delayed answer.
  EXPECT_GE(seconds, Requester::HeadTimeoutSeconds - 0.5);
  EXPECT_LT(seconds, HeadDelaySeconds);
}

TEST_F(RequesterTest, CancellingTheTokenAbortsTheRequestAndEndsTheWait) {
  auto request = HttpRequest::Get(Url("/app-data/wait.txt"));
  engine::HttpClient::Instance().Send(request);
  engine::CancellationTokenSource source;
  // The request is already under way when it is wrapped; WithCancellation does not send it.
  auto wait = WebRequestExtensions::WithCancellation(request, source.Token());
  const auto start = Clock::now();
  for (int i = 0; i < 20; ++i) engine::Engine::Instance().Frame();
  // Checked before the cancel, so that the end of the wait can be put down to the token.
  ASSERT_FALSE(wait.IsDone());

  source.Cancel();
  try {
    Await(wait);
    ADD_FAILURE() << "the wait ended without an error";
  } catch (const engine::OperationCanceledError& e) {
    EXPECT_TRUE(e.Token() == source.Token()) << "the error carries the token";
  }
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), WaitDelaySeconds - 1);
  // An abort has no outcome of its own: it shows as a connection error, told apart by its text.
  // The client must also have let go of the request.
  EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
  EXPECT_EQ(request->ErrorText(), "Request aborted");
  EXPECT_EQ(engine::HttpClient::Instance().InFlight(), 0u);
}

// The token is already cancelled when it is handed over, so no later signal will come. The wrapper
// has to act on the token's state as it finds it.
TEST_F(RequesterTest, ATokenCancelledBeforehandAbortsAtOnce) {
  auto request = HttpRequest::Get(Url("/app-data/wait.txt"));
  engine::HttpClient::Instance().Send(request);
  engine::CancellationTokenSource source;
  source.Cancel();
  EXPECT_THROW(Await(WebRequestExtensions::WithCancellation(request, source.Token())), engine::OperationCanceledError);
  EXPECT_EQ(request->ErrorText(), "Request aborted");
}

// Unlike GetData, the wrapped wait does not throw on a 404 or a missing connection. The caller
// reads the result from the request, where status 0 means that no answer came.
TEST_F(RequesterTest, WithoutCancellationTheRequestPassesThroughUnchanged) {
  ClosedPort closed;
  struct Case {
    const char* name;
    std::string url;
    HttpOutcome outcome;
    long status;
    const char* body;
  };
  const Case cases[] = {
      {"success", Url("/app-data/hello.txt"), HttpOutcome::Success, 200, "hello, Ünïcode"},
      {"404", Url("/app-data/missing.txt"), HttpOutcome::ProtocolError, 404, "Not found: /app-data/missing.txt"},
      {"no answer", closed.Url("/hello.txt"), HttpOutcome::ConnectionError, 0, ""},
  };
  for (const auto& c : cases) {
    auto request = HttpRequest::Get(c.url);
    engine::HttpClient::Instance().Send(request);
    engine::CancellationTokenSource source;
    auto wait = WebRequestExtensions::WithCancellation(request, source.Token());
    EXPECT_EQ(Await(wait), request) << c.name;
    EXPECT_EQ(request->Outcome(), c.outcome) << c.name;
    EXPECT_EQ(request->Status(), c.status) << c.name;
    EXPECT_EQ(request->Body(), c.body) << c.name;
    source.Cancel();  // after the end: the registration is gone, nothing changes
    EXPECT_EQ(request->Outcome(), c.outcome) << c.name;
  }
}

}  // namespace
