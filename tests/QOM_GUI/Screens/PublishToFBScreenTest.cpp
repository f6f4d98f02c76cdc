// The share screen behind the single-game result screen, with the local
// social client and the keyboard overlay scripted: the online name, the
// story's template by the share kind and the generator, the actor, the
// keyboard reached by the hidden edit button's code, and the post's true
// outcome reaching the result screen once.
#include "QOM_GUI/Screens/PublishToFBScreen.h"
#include "QOM_GUI/Screens/SingleResultScreen.h"

#include "ResultScreenFixture.h"

#include "GUI/GUIInputEvents.h"
#include "Process/PTSHandler.h"
#include "Process/PlatformLib/ProcessManager.h"

#include "platform/KeyboardOverlay.h"
#include "platform/SocialShare.h"

#include "support/Command.h"
#include "support/PTSApply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PlatformLib::RCOReference;
using Rv::PureString;
using Rv::Platform::KeyboardOverlay;
using Rv::Platform::SocialShare;

// Characters from 0x80 up become '?', so only ASCII text can be compared exactly through this
// helper.
std::string utf8(const Rv::PureUcs2& text) {
  std::string out;
  for (s32 i = 0; i < text.length(); ++i) out += text[i] < 0x80 ? char(text[i]) : '?';
  return out;
}

// The online clock of this suite stands still (its processes need no
// time), so the suites after it find the manager's clock as they expect.
double stillClock() { return 0.0; }

// Runs the share screen on the result screen's rig. SetUp resets the social client and the
// keyboard overlay, and TearDown resets them again along with the package values and the clock
// source, so no scripted answer, folder or actor carries over into the next case.
class PublishScreen : public resulttest::ResultScreens {
 protected:
  std::string shareHandler() const override { return "cPublishToFBScreen"; }
  std::string shareMovie() const override { return "publish.cfg"; }
  void SetUp() override {
    ResultScreens::SetUp();
    // Each template opens with a letter for its share kind and its own number, so the first
    // characters of a finished story tell which one was drawn. The t templates have two
    // placeholders instead of three, which leaves no room for a table name.
    for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
             {"BEST_SCORE_POST01", "b1 %n %n %n"}, {"BEST_SCORE_POST02", "b2 %n %n %n"},
             {"BEST_SCORE_POST03", "b3 %n %n %n"}, {"BEST_SCORE_POST04", "b4 %n %n %n"},
             {"BEST_SCORE_POST05", "b5 %n %n %n"}, {"BEST_SCORE_POST06", "b6 %n %n %n"},
             {"FRIENDS_FIRST_POST01", "f1 %n %n %n"}, {"FRIENDS_FIRST_POST02", "f2 %n %n %n"},
             {"TOBRIK_HERO_POST01", "t1 %n %n"}, {"TOBRIK_HERO_POST02", "t2 %n %n"},
             {"EDIT_TEXT_MSG", "Edit"}}) {
      m_strings.addData(PureString(key), Rv::Ucs2(text));
    }
    // Sorted once after the last row is added, because the rows above are not in key order
    // (EDIT_TEXT_MSG comes last).
    m_strings.sortByKey();
    signIn();
    SocialShare::instance().reset();
    // Set anew for every case, since the last test points the client at a folder that does not
    // exist.
    SocialShare::instance().setFolder(rvtest::testTempDir());
    KeyboardOverlay::instance().reset();
    PlatformLib::gProcessManager.SetUptimeSource(&stillClock);
  }
  void TearDown() override {
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    ResultScreens::TearDown();
    // Drops the values that package() applied; otherwise an actor set by one case would show up in
    // the next one's posted story.
    gPTSHandler.Reset();
    SocialShare::instance().reset();
    KeyboardOverlay::instance().reset();
  }

  cSingleResultScreen& result() const { return screen(); }
  // The menu must already hold a screen of this name with a handler of this type, as neither the
  // lookup nor the cast is checked.
  cPublishToFBScreen& publish() const {
    return *dynamic_cast<cPublishToFBScreen*>(menu().GetScreenByName(PureString("PublishToFBScreen"))->GetHandler());
  }
  // Gives an empty string when no screen is current, so a comparison with a screen name fails
  // instead of reading through null.
  std::string current() const {
    const GUI::cGUIScreen* s = menu().GetCurrentScreen();
    return s ? std::string(s->GetName().data(), std::size_t(s->GetName().length())) : std::string();
  }
  // Frames of the rig with the process manager stepped.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The processes step before the frame is run, so a frame already sees what they finished in
      // this round.
      PlatformLib::gProcessManager.Update();
      frame();
    }
  }
  // A new best on the table, its counters run out, then the share button:
  // the share screen runs.
  void shareNewBest(s64 score) {
    showResult(finish(score));
    frames(20);
    // A fatal assertion returns from this helper only, not from the test that called it.
    ASSERT_EQ(result().GetShareKind(), cSingleResultScreen::kNewBest);
    result().OnComponentEvent(0, cSingleResultScreen::kFacebook);
    frames(10);
    ASSERT_EQ(current(), "PublishToFBScreen");
  }
  // Hands the code straight to the handler without going through a button component, which is how
  // the hidden edit button's code can be sent. The result tells whether the screen handled it, not
  // whether it acted on it.
  bool press(s32 code) {
    GUI::sButtonEventData event;
    event.m_Button = code;
    return publish().OnButtonEvent(event);
  }
  static void package(const std::string& actor) {
    ASSERT_TRUE(rvtest::applyPtsConfig(
        "GameHTTPLink = \"https://example.org/game\"\nGameHTTPIcon = \"https://example.org/i.png\"\n" +
        (actor.empty() ? std::string() : "FacebookActor = \"" + actor + "\"\n")));
  }
};

TEST_F(PublishScreen, TheFirstUpdateTakesTheOnlineNameAndIsReady) {
  shareNewBest(5000);
  cPublishToFBScreen& screen = publish();
  EXPECT_EQ(screen.GetState(), cPublishToFBScreen::kReady);
  EXPECT_EQ(utf8(screen.GetName()), "Me");
  // Without an actor the posted story names the player too.
  EXPECT_EQ(utf8(screen.GetPreviewStory()), utf8(screen.GetPostedStory()));
  // The placeholders are filled in the order name, score, table, with the score grouped by
  // thousands; the leading space is the one after the template's tag.
  EXPECT_NE(utf8(screen.GetPreviewStory()).find(" Me 5,000 Demo"), std::string::npos) << utf8(screen.GetPreviewStory());
  EXPECT_TRUE(screen.GetButton(0).IsVisible());
  EXPECT_FALSE(screen.GetButton(1).IsVisible()) << "the edit button is filled, not shown";
  EXPECT_TRUE(screen.GetButton(2).IsVisible());
}

TEST_F(PublishScreen, WithoutANameFetchedEachShareTakesTheOnlineName) {
  // No prepare process here: the name is never fetched, so every
  // activation starts from the online name of the time.
  shareNewBest(5000);
  EXPECT_FALSE(publish().IsPrepared());
  press(cPublishToFBScreen::kCancel);
  frames(10);
  ASSERT_EQ(current(), "ResultScreen");
  // The same user logs in under a new name while the result screen is current, so only the next
  // activation can pick it up.
  net.OnUserLoggedIn(resulttest::kMe, "Other");
  result().OnComponentEvent(0, cSingleResultScreen::kFacebook);
  frames(10);
  ASSERT_EQ(current(), "PublishToFBScreen");
  EXPECT_EQ(utf8(publish().GetName()), "Other");
  EXPECT_NE(utf8(publish().GetPreviewStory()).find(" Other "), std::string::npos);
}

TEST_F(PublishScreen, TheActorIsNamedInThePostedStoryOnly) {
  package("Pinball Fan Page");
  shareNewBest(5000);
  EXPECT_NE(utf8(publish().GetPreviewStory()).find(" Me "), std::string::npos);
  EXPECT_NE(utf8(publish().GetPostedStory()).find(" Pinball Fan Page "), std::string::npos)
      << utf8(publish().GetPostedStory());
}

TEST_F(PublishScreen, TheTemplateIsDrawnByTheShareKind) {
  // The generator's steps by hand: low 13 bits against 5120 for kind 0,
  // low 12 bits against 2048 for kinds 1 and 2; v = (bits + 1024) / 1024.
  const auto expected = [](u32 state, u32 mask, u32 limit, u32& after) {
    u32 bits;
    do {
      state = state * 1664525u + 1013904223u;
      bits = state & mask;
    } while (bits > limit);
    after = state;
    return s32((bits + 1024) / 1024);
  };
  struct Case {
    s32 kind;
    u32 mask, limit;
    const char* prefix;
  };
  for (const Case& c : {Case{0, 0x1FFF, 5120, "BEST_SCORE_POST0"}, Case{1, 0xFFF, 2048, "FRIENDS_FIRST_POST0"},
                        Case{2, 0xFFF, 2048, "TOBRIK_HERO_POST0"}}) {
    for (u32 seed : {1u, 2u, 77u, 1000u, 0xDEADBEEFu, 123456u}) {
      Rv::FastRandom random(seed);
      u32 after = 0;
      const s32 v = expected(seed, c.mask, c.limit, after);
      EXPECT_EQ(cPublishToFBScreen::DrawVariant(random, c.kind), v) << c.kind << " " << seed;
      // Equal end states show that the screen's draw took the same number of steps, rejected ones
      // included; an equal variant alone could be chance.
      EXPECT_EQ(random.state(), after);
      Rv::EmbeddedString<32> key;
      cPublishToFBScreen::TemplateKey(c.kind, v, key);
      EXPECT_EQ(std::string(key.data(), std::size_t(key.length())), c.prefix + std::to_string(v));
    }
  }
  // On the screen: kind 0 drawn from the global generator's state.
  Rv::FastRandom copy(1);
  Rv::fastRandom.setState(1);
  cPublishToFBScreen& screen = publish();
  // The story is set directly, without a result or an activation, so CreateStoryText is the only
  // step here that should draw from the global generator.
  screen.SetStory(0, resulttest::kContext, 250, Rv::Delegate<void()>());
  const s32 v = cPublishToFBScreen::DrawVariant(copy, 0);
  screen.CreateStoryText();
  // From state 1 the variant is 2, so the story has to begin with "b2 ".
  EXPECT_EQ(utf8(screen.GetPreviewStory()).substr(0, 3), "b" + std::to_string(v) + " ");
  EXPECT_EQ(Rv::fastRandom.state(), copy.state());
  // Kind 2 names no table.
  screen.SetStory(2, resulttest::kContext, 250, Rv::Delegate<void()>());
  screen.CreateStoryText();
  EXPECT_EQ(utf8(screen.GetPreviewStory()).find("Demo"), std::string::npos);
}

TEST_F(PublishScreen, CodeThreeOpensTheKeyboardThoughTheEditButtonIsHidden) {
  shareNewBest(5000);
  KeyboardOverlay& overlay = KeyboardOverlay::instance();
  cPublishToFBScreen& screen = publish();
  struct Case {
    const char* name;
    const char* typed;
    bool cancel;
    const char* message;  // null: still none
  };
  // The cases run in order on one screen and build on each other: the third expects the message
  // that the second one posted.
  const Case cases[] = {
      {"cancel: unchanged", "lost", true, nullptr},
      {"post", "Nice game", false, "Nice game"},
      {"cancel keeps the typed one", "other", true, "Nice game"},
      {"post with an empty box", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(press(cPublishToFBScreen::kEdit));
    EXPECT_EQ(screen.GetState(), cPublishToFBScreen::kEditing);
    // The overlay is checked only after frames have run; the editing state, by contrast, is there
    // right after the press.
    frames(2);
    ASSERT_TRUE(overlay.isOpen());
    EXPECT_TRUE(press(cPublishToFBScreen::kPublish)) << "handled";
    EXPECT_EQ(screen.GetState(), cPublishToFBScreen::kEditing) << "ignored while editing";
    // Text is typed in the cancelled cases too, so they prove that it is discarded.
    overlay.type(c.typed);
    c.cancel ? overlay.cancel() : overlay.post();
    frames(4);
    EXPECT_EQ(screen.GetState(), cPublishToFBScreen::kReady);
    if (c.message) {
      // Null data means that no message was ever entered, while posting an empty box leaves an
      // empty but non-null text. Comparing the converted strings alone would not tell the two
      // apart.
      ASSERT_NE(screen.GetMessage().data(), nullptr);
      EXPECT_EQ(utf8(screen.GetMessage()), c.message);
    } else {
      EXPECT_EQ(screen.GetMessage().data(), nullptr);
    }
  }
}

TEST_F(PublishScreen, APostedStoryIsRecordedAndTheShareButtonGoes) {
  package("");
  shareNewBest(5000);
  // Taken before the press, to be compared with the description in the log once the result screen
  // is back.
  const std::string posted = utf8(publish().GetPostedStory());
  ASSERT_TRUE(press(cPublishToFBScreen::kPublish));
  frames(12);
  EXPECT_EQ(current(), "ResultScreen");
  EXPECT_EQ(result().GetShareKind(), cSingleResultScreen::kNothing);
  GUI::cGUIComponent* share = result().GetComponentGroup()->GetComponent(cSingleResultScreen::kFacebook);
  ASSERT_NE(share, nullptr);
  EXPECT_FALSE(share->IsActive()) << "the share button is gone";
  EXPECT_EQ(SocialShare::instance().postCount(), 1);
  // The log holds one JSON object per line. The script checks that there is exactly one, that its
  // description is the posted story, and that picture and link are the values from package(); name
  // and caption need only be present.
  rvtest::runPython("import json\nrows = [json.loads(l) for l in open(" +
                    rvtest::shellQuote(SocialShare::instance().logPath()) + ", encoding='utf-8')]\n"
                    "assert len(rows) == 1, rows\nr = rows[0]\n"
                    "assert r['description'] == " + rvtest::shellQuote(posted) + ", r\n"
                    "assert r['picture'] == 'https://example.org/i.png' and r['link'] == 'https://example.org/game', r\n"
                    "assert 'name' in r and 'caption' in r, r\n");
}

TEST_F(PublishScreen, ACancelledFailedOrUnwritablePostKeepsTheShareButton) {
  struct Case {
    const char* name;
    SocialShare::Outcome answer;
    bool unwritable;
  };
  // In the last case the client answers Posted but the record cannot be written, and the screen
  // has to treat that like a failure. It stays last because the folder is not set back inside the
  // loop.
  const Case cases[] = {{"cancelled", SocialShare::Outcome::Cancelled, false},
                        {"failed", SocialShare::Outcome::Failed, false},
                        {"unwritable log", SocialShare::Outcome::Posted, true}};
  shareNewBest(5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer has to be scripted before the press that starts the post.
    SocialShare::instance().scriptAnswer(c.answer);
    if (c.unwritable) SocialShare::instance().setFolder(rvtest::testTempDir() + "/no/such/folder");
    ASSERT_TRUE(press(cPublishToFBScreen::kPublish));
    frames(6);
    EXPECT_EQ(current(), "PublishToFBScreen");
    EXPECT_EQ(publish().GetState(), cPublishToFBScreen::kReady) << "ready for another attempt";
    EXPECT_EQ(result().GetShareKind(), cSingleResultScreen::kNewBest);
  }
  // After three attempts without success, leaving by cancel must still find the new best unshared
  // and the share button active.
  press(cPublishToFBScreen::kCancel);
  frames(10);
  ASSERT_EQ(current(), "ResultScreen");
  EXPECT_EQ(result().GetShareKind(), cSingleResultScreen::kNewBest);
  EXPECT_TRUE(result().GetComponentGroup()->GetComponent(cSingleResultScreen::kFacebook)->IsActive());
}

}  // namespace
