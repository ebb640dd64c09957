#include "engine/driver/automation_driver.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/net/http_client.h"
#include "engine/util/json_record.h"
#include "frame_loop_test.h"

namespace engine::test {
namespace {

using namespace std::chrono_literals;

// The driver's frames race far ahead of real time, but not ahead of the
// network: a span of virtual time gives a transfer in flight as much real time
// as a phone's frames would, so a reply due soon lands within it.
class DriverNetworkTest : public FrameLoopTest {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    // The client keeps its connection open: let the server's end go soon, so it stops soon.
    server_.set_keep_alive_timeout(1);
    server_.Get("/late", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(300ms);
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }

  void TearDown() override {
    server_.stop();
    thread_.join();
    FrameLoopTest::TearDown();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  AutomationDriver driver;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(DriverNetworkTest, AdvancingVirtualTimeGivesATransferInFlightItsRealTime) {
  Load([](Scene&) {});
  auto request = HttpRequest::Get(Url("/late"));
  HttpClient::Instance().Send(request);
  const double start = Time::time();
  EXPECT_EQ(driver.Execute({{"cmd", "advance"}, {"seconds", 2}}), (Json{{"ok", true}}));
  EXPECT_NEAR(Time::time() - start, 2, 1e-9);
  ASSERT_TRUE(request->IsDone()) << "two seconds of frames passed before a reply due in 0.3 s";
  EXPECT_EQ(request->Outcome(), HttpOutcome::Success) << request->ErrorText();
  EXPECT_EQ(request->Body(), "late");
}

}  // namespace
}  // namespace engine::test
