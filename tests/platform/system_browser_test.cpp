/*
 * Checks which addresses may be opened, that refused ones leave no record, and how a mail link is
 * built.
 */
#include "platform/system_browser.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SystemBrowserTest, OpensOnlyWebAndMailAddressesAndRecordsThem) {
  SystemBrowser::Reset();
  EXPECT_TRUE(SystemBrowser::Open("https://example.org/terms"));
  EXPECT_TRUE(SystemBrowser::Open("mailto:support@example.org"));
  // The empty address is refused like a foreign scheme.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://example.org"}) {
    EXPECT_FALSE(SystemBrowser::Open(refused)) << refused;
  }
  EXPECT_EQ(SystemBrowser::Opened(),
            (std::vector<std::string>{"https://example.org/terms", "mailto:support@example.org"}));
}

TEST(SystemBrowserTest, MailSubjectIsPercentEncoded) {
  EXPECT_EQ(SystemBrowser::MailTo("help@example.org", "Orvessa 1.2 & you?"),
            "mailto:help@example.org?subject=Orvessa%201.2%20%26%20you%3F");
  // Each Cyrillic letter is two bytes in UTF-8, and each byte is escaped, so five letters become
  // ten escapes.
  EXPECT_EQ(SystemBrowser::MailTo("help@example.org", "Отзыв"),
            "mailto:help@example.org?subject=%D0%9E%D1%82%D0%B7%D1%8B%D0%B2");
}

}  // namespace
}  // namespace platform
