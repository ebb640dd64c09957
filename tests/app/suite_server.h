#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/content_folder.h"
#include "support/server_process.h"

namespace apptest {

// The stand-in server a whole test suite shares, serving a content folder of its own. A suite fills
// Content() and calls Start in SetUpTestSuite, and Stop in TearDownTestSuite; `->` reaches the process.
class SuiteServer {
 public:
  testsupport::ContentFolder& Content() {
    if (!content_) content_ = std::make_unique<testsupport::ContentFolder>();
    return *content_;
  }

  // `options` come after "--content <folder>": a token, faults and the like.
  void Start(std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"--content", Content().Root().string()});
    process_ = std::make_unique<testsupport::ServerProcess>();
    process_->Start(options);
  }

  void Stop() {
    process_.reset();
    content_.reset();
  }

  testsupport::ServerProcess* operator->() const { return process_.get(); }

 private:
  std::unique_ptr<testsupport::ContentFolder> content_;
  std::unique_ptr<testsupport::ServerProcess> process_;
};

}  // namespace apptest
