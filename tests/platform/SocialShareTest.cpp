// The local social client: a post is one JSON line in social.log, named by
// the dialog that served; scripted answers and a log that cannot be
// written post nothing.
#include "platform/SocialShare.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Rv::Platform::SocialShare;

// The order matters, since the log line lists the fields in this order. The description carries a
// two-byte UTF-8 letter and quotation marks to exercise both encoding and escaping.
const SocialShare::Params kParams{{"name", "Pinball"},       {"caption", "Pinball"},
                                  {"description", "Zo\xC3\xAB \"won\""}, {"picture", "https://example.org/i.png"},
                                  {"link", "https://example.org/"}};

TEST(SocialShare, APostIsOneJsonLineNamingTheDialog) {
  SocialShare social;
  social.setFolder(rvtest::testTempDir());
  EXPECT_EQ(social.post(kParams), SocialShare::Outcome::Posted);
  EXPECT_EQ(social.lastDialog(), SocialShare::Dialog::Web);
  // Switching the flag between two posts on one client shows that the dialog is chosen for each
  // post.
  social.setNativeDialogAvailable(true);
  EXPECT_EQ(social.post(kParams), SocialShare::Outcome::Posted);
  EXPECT_EQ(social.lastDialog(), SocialShare::Dialog::Native);
  EXPECT_EQ(social.lastParams(), kParams);
  const std::vector<std::string> written = rvtest::readLines(social.logPath());
  ASSERT_EQ(written.size(), 2u);
  // The raw string is split around the two UTF-8 bytes because hex escapes aren't processed inside
  // a raw literal.
  EXPECT_EQ(written[0], R"({"dialog":"web","name":"Pinball","caption":"Pinball","description":"Zo)"
                        "\xC3\xAB"
                        R"( \"won\"","picture":"https://example.org/i.png","link":"https://example.org/"})");
  // A real JSON parser confirms that both lines decode on their own. The doubled backslashes leave
  // a Python escape for the letter in the script.
  rvtest::runPython("import json\nrows = [json.loads(l) for l in open(" + rvtest::shellQuote(social.logPath()) +
                    ", encoding='utf-8')]\n"
                    "assert [r['dialog'] for r in rows] == ['web', 'native'], rows\n"
                    "assert rows[1]['description'] == 'Zo\\u00eb \"won\"', rows\n");
  EXPECT_STREQ(SocialShare::answerText(SocialShare::Outcome::Posted), "posted");
}

TEST(SocialShare, CancelledFailedAndUnwritablePostsWriteNothing) {
  const std::string folder = rvtest::testTempDir();
  struct Case {
    SocialShare::Outcome answer;
    const char* text;
  };
  for (const Case& c : {Case{SocialShare::Outcome::Cancelled, "cancelled"}, Case{SocialShare::Outcome::Failed, "failed"}}) {
    SocialShare social;
    social.setFolder(folder);
    social.scriptAnswer(c.answer);
    EXPECT_EQ(social.post(kParams), c.answer) << c.text;
    EXPECT_STREQ(SocialShare::answerText(c.answer), c.text);
    // An attempt counts even when the answer is not a successful post.
    EXPECT_EQ(social.postCount(), 1);
  }
  // A nonzero stat result means the log file was not even created by the two clients above.
  struct stat info {};
  EXPECT_NE(::stat((folder + "/social.log").c_str(), &info), 0);

  SocialShare social;
  // The parent folder doesn't exist either, so the log can't be opened and the outcome must be a
  // failure.
  social.setFolder(folder + "/missing/folder");
  EXPECT_EQ(social.post(kParams), SocialShare::Outcome::Failed) << "never a false posted";
}

}  // namespace
