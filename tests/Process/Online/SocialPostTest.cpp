// The social post and the on-screen keyboard processes: the post's five
// parameters (the texts cut at 1,024 bytes on a character boundary, the
// data package's addresses), its outcome as the process's error, and the
// keyboard's steps with the overlay scripted.
#include "Process/PinballFBPublishProcess.h"
#include "Process/PinballOSKDialogProcess.h"
#include "Process/PTSHandler.h"
#include "Process/PlatformLib/ProcessManager.h"

#include "Game/GameConfig.h"
#include "Game/StringTable.h"

#include "platform/KeyboardOverlay.h"
#include "platform/SocialShare.h"

#include "support/Command.h"
#include "support/PTSApply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PlatformLib::RCOReference;
using Rv::Platform::KeyboardOverlay;
using Rv::Platform::SocialShare;

// The length is in 16-bit units, not bytes; the cast relies on u16 having the size of char16_t.
Rv::Ucs2 ucs2(const std::u16string& text) {
  return Rv::Ucs2(reinterpret_cast<const u16*>(text.data()), s32(text.size()));
}

// An empty text may have no data, and std::u16string must not be built from a null pointer, so a
// literal stands in.
std::u16string text(const Rv::Ucs2& t) { return std::u16string(t.data() ? reinterpret_cast<const char16_t*>(t.data()) : u"", std::size_t(t.length())); }

std::string param(const SocialShare::Params& params, const std::string& key) {
  for (const auto& [k, v] : params) {
    if (k == key) return v;
  }
  return "<none>";
}

// The online clock of these tests: it stands still (the processes here
// need no time), so the suites after them find the manager's clock as
// they expect it.
double stillClock() { return 0.0; }

template <class P>
void runToEnd(const RCOReference<P>& process) {
  // At most 20 updates, so that a stuck process fails a check instead of hanging the run. Callers
  // have to test IsFinished themselves.
  for (int i = 0; i < 20 && !process->IsFinished(); ++i) PlatformLib::gProcessManager.Update();
}

// Points the global string table at its own and resets the share and keyboard singletons around
// each test, so no answer, text or dialog carries over to the next one.
class SocialPost : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = StringTable::sInstance;
    StringTable::sInstance = &m_strings;
    gGameConfig.m_TitleName.setAsUtf8(Rv::PureString("Pinball Hall"));
    SocialShare::instance().reset();
    SocialShare::instance().setFolder(rvtest::testTempDir());
    KeyboardOverlay::instance().reset();
    PlatformLib::gProcessManager.SetUptimeSource(&stillClock);
  }
  void TearDown() override {
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    gPTSHandler.Reset();
    SocialShare::instance().reset();
    KeyboardOverlay::instance().reset();
    // The global pointer must go back before the fixture is destroyed, as m_strings goes with it.
    StringTable::sInstance = m_saved;
  }
  // Returns void because ASSERT_TRUE needs that. A failure leaves only this function; the test
  // goes on.
  static void package(const std::string& config) { ASSERT_TRUE(rvtest::applyPtsConfig(config)); }
  RCOReference<cPinballFBPublishProcess> post(const std::u16string& description) {
    RCOReference<cPinballFBPublishProcess> process(
        cPinballFBPublishProcess::Create(ucs2(u"title"), ucs2(description), 3, 100));
    runToEnd(process);
    // EXPECT and not ASSERT, since the function returns a value.
    EXPECT_TRUE(process->IsFinished());
    return process;
  }
  StringTable m_strings;
  StringTable* m_saved = nullptr;
};

TEST_F(SocialPost, ThereIsNoPrepareProcess) { EXPECT_EQ(cPinballPrepareFBPublishProcess::Create(), nullptr); }

TEST_F(SocialPost, TheWebDialogGetsTheFiveParameters) {
  package("GameHTTPLink = \"https://example.org/game\"\nGameHTTPIcon = \"https://example.org/icon.png\"\n");
  const RCOReference<cPinballFBPublishProcess> process = post(u"Zo\u00EB scored");
  EXPECT_FALSE(process->HasError());
  const SocialShare& social = SocialShare::instance();
  EXPECT_EQ(social.lastDialog(), SocialShare::Dialog::Web);
  // Name and caption both come from the game's title in the configuration; the "title" given to
  // Create appears in neither.
  const SocialShare::Params expected{{"name", "Pinball Hall"},
                                     {"caption", "Pinball Hall"},
                                     {"description", "Zo\xC3\xAB scored"},
                                     {"picture", "https://example.org/icon.png"},
                                     {"link", "https://example.org/game"}};
  EXPECT_EQ(social.lastParams(), expected);
  // The record, as Python reads it.
  rvtest::runPython("import json\nrows = [json.loads(l) for l in open(" + rvtest::shellQuote(social.logPath()) +
                    ", encoding='utf-8')]\nassert len(rows) == 1, rows\n"
                    "assert {k: rows[0][k] for k in ('name', 'caption', 'description', 'picture', 'link')} == "
                    "{'name': 'Pinball Hall', 'caption': 'Pinball Hall', 'description': 'Zo\\u00eb scored', "
                    "'picture': 'https://example.org/icon.png', 'link': 'https://example.org/game'}, rows\n");

  // Switched on only after the log was read, which had to hold exactly one record. The
  // availability of the native dialog alone changes which one the next post opens.
  SocialShare::instance().setNativeDialogAvailable(true);
  post(u"again");
  EXPECT_EQ(social.lastDialog(), SocialShare::Dialog::Native);
}

TEST_F(SocialPost, LongTextsAreCutOnACharacterAndBadAddressesLeftOut) {
  // "ftp:" is no http(s) address: the package left it empty.
  package("GameHTTPLink = \"ftp://example.org/\"\n");
  // Three-byte characters first: the cut at 1,024 bytes falls inside the
  // 342nd.
  std::u16string description(499, u'\u2603');
  // None of this tail survives the cut, as the 499 snowmen alone take 1,497 bytes. It shows that
  // text of mixed character widths after the limit does no harm.
  description += std::u16string(30, u'a');
  description += u'\u00E9';
  description += std::u16string(700, u'b');  // 1,500 units, over 2,000 bytes
  post(description);
  const std::string cut = param(SocialShare::instance().lastParams(), "description");
  // 341 snowmen take 1,023 bytes and one more would make 1,026, so the cut goes back to the last
  // whole character.
  EXPECT_EQ(cut.size(), 1024u - 1u) << "the three bytes of the last snowman would pass 1,024";
  EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x98\x83");
  // With one-byte characters the limit itself is reached: 1,024 bytes are allowed, not 1,023.
  const std::string exact = cPinballFBPublishProcess::ShareText(ucs2(std::u16string(1500, u'x')));
  EXPECT_EQ(exact.size(), 1024u);
  // The refused link and the icon the package never named are both left out, not sent as empty
  // values.
  EXPECT_EQ(param(SocialShare::instance().lastParams(), "link"), "<none>");
  EXPECT_EQ(param(SocialShare::instance().lastParams(), "picture"), "<none>");
}

TEST_F(SocialPost, TheOutcomeIsTheProcessError) {
  struct Case {
    const char* name;
    SocialShare::Outcome answer;
    bool unwritable;
    int error;
  };
  // The last case is answered as posted, yet the process ends with the failed error because the
  // record could not be written. It has to stay last: the loop does not set the folder back, which
  // is left to the next SetUp.
  const Case cases[] = {
      {"posted", SocialShare::Outcome::Posted, false, 0},
      {"cancelled", SocialShare::Outcome::Cancelled, false, cPinballFBPublishProcess::kErrorCancelled},
      {"failed", SocialShare::Outcome::Failed, false, cPinballFBPublishProcess::kErrorFailed},
      {"unwritable log", SocialShare::Outcome::Posted, true, cPinballFBPublishProcess::kErrorFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocialShare::instance().scriptAnswer(c.answer);
    // The folder does not exist, so the log cannot be opened in it.
    if (c.unwritable) SocialShare::instance().setFolder(rvtest::testTempDir() + "/no/such/folder");
    const RCOReference<cPinballFBPublishProcess> process = post(u"story");
    EXPECT_EQ(process->HasError(), c.error != 0);
    EXPECT_EQ(process->GetError(), c.error);
  }
}

// Builds on the post's fixture for the still clock and the keyboard overlay's reset.
class Keyboard : public SocialPost {
 protected:
  RCOReference<cPinballOSKDialogProcess> start(const std::u16string& given) {
    RCOReference<cPinballOSKDialogProcess> process(cPinballOSKDialogProcess::Create(ucs2(given)));
    // The overlay opens in the process's first update, not in Create.
    PlatformLib::gProcessManager.Update();
    EXPECT_TRUE(KeyboardOverlay::instance().isOpen());
    EXPECT_EQ(KeyboardOverlay::instance().text(), "") << "the typing area opens empty";
    return process;
  }
  // Runs exactly n updates, unlike runToEnd, so a test can look at a process that is meant to be
  // still open.
  static void frames(int n) {
    for (int i = 0; i < n; ++i) PlatformLib::gProcessManager.Update();
  }
};

TEST_F(Keyboard, PostGivesTheTypedTextCancelKeepsTheGivenOne) {
  KeyboardOverlay& overlay = KeyboardOverlay::instance();
  struct Case {
    const char* name;
    const char* typed;
    bool cancel;
    int error;
    std::u16string text;
  };
  // The first literal is split before the "e" because that letter is a hex digit and would be read
  // as part of the escape \x9F. Its 7 bytes of UTF-8 become 5 units. Posting an empty box is no
  // error and replaces the given text; only cancelling keeps it.
  const Case cases[] = {
      {"post", "Gr\xC3\xBC\xC3\x9F" "e", false, 0, u"Gr\u00FC\u00DFe"},
      {"post with an empty box", "", false, 0, u""},
      {"cancel", "lost", true, cPinballOSKDialogProcess::kErrorCancelled, u"given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RCOReference<cPinballOSKDialogProcess> process = start(u"given");
    overlay.type(c.typed);
    frames(3);
    EXPECT_FALSE(process->IsFinished()) << "open until the player leaves it";
    c.cancel ? overlay.cancel() : overlay.post();
    runToEnd(process);
    ASSERT_TRUE(process->IsFinished());
    EXPECT_EQ(process->GetError(), c.error);
    EXPECT_EQ(text(process->GetText()), c.text);
  }
}

TEST_F(Keyboard, ACharacterBeyondSixteenBitsOpensTheKeyboardAgain) {
  KeyboardOverlay& overlay = KeyboardOverlay::instance();
  const RCOReference<cPinballOSKDialogProcess> process = start(u"given");
  // The last character is U+1F600, four bytes in UTF-8. It would need two 16-bit units, and the
  // process's text holds one unit per character.
  overlay.type("smile \xF0\x9F\x98\x80");
  overlay.post();
  frames(3);
  EXPECT_FALSE(process->IsFinished());
  EXPECT_TRUE(overlay.isOpen()) << "refused: asked again";
  // The refusal count is a member of the platform's class, hence the cast from the common one.
  EXPECT_EQ(static_cast<const cAppleOSKDialogProcess&>(*process).GetRefusals(), 1);
  // A refused text is not stored, not even its valid first part.
  EXPECT_EQ(text(process->GetText()), u"given");
  overlay.type("smile");
  overlay.post();
  runToEnd(process);
  EXPECT_FALSE(process->HasError());
  // Only the second text comes back, with nothing of the refused one before it.
  EXPECT_EQ(text(process->GetText()), u"smile");
}

TEST(KeyboardScreen, TurnsOnlyToPortrait) {
  // Goes through the orientations 0 to 3 and expects a yes for 1 alone.
  for (int orientation = 0; orientation < 4; ++orientation) {
    EXPECT_EQ(CustomKeyboardViewController::shouldAutorotateToInterfaceOrientation(orientation), orientation == 1);
  }
}

}  // namespace
