// Net on the local game service: what "online" means and what a player who
// is not online is told, the events of each change, a dropped network that
// keeps the player's progress, the profile at the first sign-in, and the
// game server reached after sign-in (the stand-in).
#include "NetTestSupport.h"

#include "GUI/GUI.h"
#include "Process/PlatformLib/ScoreboardTransactions.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "support/MsgBoxLayerDouble.h"

namespace nettest {
namespace {

using NetTest = NetFixture;

// The state moves from signed out through a platform sign-in without an id to online, then back.
// The event list is compared whole after each move, so a repeated or extra event fails.
TEST_F(NetTest, OnlineNeedsTheSignInAndTheIdAndEachChangeIsOneNetEvent) {
  struct Stage {
    const char* name;
    bool online;
    const char* box;  // null: none
  };
  // Holds the three answers of Net against each other in one state: a box is needed exactly when
  // the player is not online, and ForceSignInIfNeeded returns the online state at once.
  auto check = [](const Stage& s) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(net.IsUserOnline(), s.online);
    const Net::SignInBox box = net.SignInBoxNeeded();
    EXPECT_EQ(box.needed, s.box != nullptr);
    if (s.box) {
      EXPECT_STREQ(box.textKey, s.box);
      EXPECT_STREQ(box.buttonKey, "MBOK");
      EXPECT_EQ(box.value, 2u);
      EXPECT_EQ(box.priority, 1);
      EXPECT_EQ(box.flags, 0);
    }
    // Local to each check, so a call made in one stage cannot be hidden or blamed in another.
    bool called = false;
    struct Probe {
      bool* called;
      void answer(bool) { *called = true; }
    } probe{&called};
    EXPECT_EQ(net.ForceSignInIfNeeded(Rv::Delegate<void(bool)>::create<Probe, &Probe::answer>(&probe)), s.online);
    EXPECT_FALSE(called) << "the callback is never called";
  };
  write("player.cfg", "authenticated 0\n");
  service().open(folder);
  steps(3);
  check({"not signed in", false, "SIGNIN_GAMECENTER"});
  EXPECT_TRUE(events.events.empty()) << "an unchanged state triggers nothing";

  // The platform has a player whose id has not reached Net yet.
  service().signIn("12", "Ann");
  // A single frame is enough for Net to notice the platform's change. The three further steps
  // below show that the event does not repeat while the state stays the same.
  step();
  EXPECT_EQ(events.events, (std::vector<std::string>{"n1"}));
  check({"authenticated, id unknown", false, "GO_ONLINE"});
  steps(3);
  EXPECT_EQ(events.events.size(), 1u);

  // Hands the id over directly, which is the half still lacking. This triggers the user event "u1"
  // and no second net event.
  net.OnUserLoggedIn(12, "Ann");
  check({"online", true, nullptr});
  EXPECT_EQ(events.events, (std::vector<std::string>{"n1", "u1"}));

  // The platform sign-out alone ends being online. Only a net event follows, with no user event.
  service().signOut();
  steps(3);
  EXPECT_EQ(events.events, (std::vector<std::string>{"n1", "u1", "n1"}));
  check({"signed out on the platform", false, "SIGNIN_GAMECENTER"});
}

TEST_F(NetTest, ANetworkDropSignsOutButKeepsTheProgress) {
  net.SetOnline(false);
  EXPECT_TRUE(events.events.empty()) << "false when false does nothing";

  net.SetOnline(true);
  net.OnUserLoggedIn(7, "P");
  // The progress is written after the sign-in on purpose: the first sign-in of a profile clears
  // best scores and entries, so earlier values would be gone before the drop.
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(3);
  node->m_BestScore = 12345;
  userProfile.AddEntry(3, 12345);
  // Forgets the events of the sign-in, so the list below holds those of the drop alone.
  events.events.clear();

  net.SetOnline(false);
  EXPECT_EQ(events.events, (std::vector<std::string>{"n1", "u2"}));
  EXPECT_FALSE(net.IsUserOnline());
  // The drop takes the user id away as well, so coming back needs a new sign-in and not just
  // SetOnline(true).
  EXPECT_EQ(net.GetUserID(), -1);
  EXPECT_EQ(node->m_BestScore, 12345);
  EXPECT_EQ(userProfile.GetEntryCount(), 1);
  // The profile stays valid after the drop, which is what lets the write below go through.
  EXPECT_FALSE(userProfile.IsInvalidated());
  EXPECT_TRUE(userProfile.write()) << "a later profile write is still made";
}

TEST_F(NetTest, TheFirstSignInOfAProfileClearsItsOnlineProgressOnly) {
  // The precondition of the whole test: -1 means that no player has been tied to this profile yet,
  // and only then does a sign-in clear it.
  ASSERT_EQ(userProfile.m_AASection.m_Data.m_UserID, -1);
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(2);
  node->m_BestScore = 900;
  userProfile.AddEntry(2, 900);
  userProfile.AddLocalHighScore(2, Rv::Ucs2("Ann"), 900);
  const int localScores = node->GetLocalHighScoreCount();
  // Without a local score in place, the later check for an unchanged count would also pass on an
  // empty list.
  ASSERT_GT(localScores, 0);

  net.OnUserLoggedIn(55, "First");
  EXPECT_EQ(node->m_BestScore, 0);
  EXPECT_EQ(userProfile.GetEntryCount(), 0);
  EXPECT_EQ(node->GetLocalHighScoreCount(), localScores);

  // New progress under id 55, which the profile now knows. The sign-out and second sign-in below
  // must find the same id and leave it alone.
  node->m_BestScore = 1000;
  userProfile.AddEntry(2, 1000);
  net.OnUserLoggedOut(55);
  net.OnUserLoggedIn(55, "First");
  EXPECT_EQ(node->m_BestScore, 1000) << "the same player again clears nothing";
  EXPECT_EQ(userProfile.GetEntryCount(), 1);
}

TEST_F(NetTest, SignInConnectsOnceWithTheIdAsDecimalText) {
  startServer();
  // A long alias is cut at a character boundary to 64 bytes.
  std::string alias = "Neg";
  while (alias.size() < 62) alias += "x";
  // 62 bytes plus two characters of 2 bytes make 66. The limit of 64 falls between them, so the
  // first is kept whole and substr(0, 64) is the exact expectation.
  alias += "\xC3\xA9\xC3\xA9";  // two 2-byte characters: the second does not fit
  net.OnUserLoggedIn(-42, alias.c_str());
  ASSERT_TRUE(stepUntil([&] { return connectionState() == 4; }));
  ASSERT_EQ(server.logins().size(), 1u);
  EXPECT_EQ(server.logins()[0].second, "-42");
  EXPECT_EQ(server.logins()[0].first, alias.substr(0, 64));

  net.OnUserLoggedIn(-42, alias.c_str());
  // Gives a second connection time to show itself. Checking at once would pass even if one had
  // been started.
  steps(20);
  EXPECT_EQ(server.handshakes(), 1u) << "no second connection while logged in";
  EXPECT_EQ(connectionState(), 4);
}

TEST_F(NetTest, NoAddressNoConnection) {
  gPTSHandler.Init();  // nothing set: no game server
  net.OnUserLoggedIn(5, "P");
  steps(5);
  EXPECT_EQ(connectionState(), 0);
}

TEST_F(NetTest, FriendsGoToTheGameServerAlsoWhenThereAreNone) {
  startServer();
  net.OnUserLoggedIn(5, "Friendly");
  ASSERT_TRUE(stepUntil([&] { return connectionState() == 4; }));
  const unsigned int user = net.GetGameServer()->GetServerUserId();

  // Signing in may already have made requests, so the list is counted from here.
  const size_t before = server.requests();
  net.OnUpdateUserFriendList(Rv::DynamicArray<Rv::String>());
  // Expects exactly one more request, so an empty list that was silently skipped would let this
  // wait run out.
  ASSERT_TRUE(stepUntil([&] { return server.requests() == before + 1 && server.finishes() >= 1; }));
  EXPECT_EQ(net.GetFriends().count(), 0);
  EXPECT_TRUE(server.friendsOf(user).empty());

  Rv::DynamicArray<Rv::String> ids;
  ids.add(Rv::String("G:11"));
  ids.add(Rv::String("G:22"));
  net.OnUpdateUserFriendList(ids);
  ASSERT_EQ(net.GetFriends().count(), 2);
  // The "G:" prefix is removed before the ids are stored, and the server receives the same bare
  // digits.
  EXPECT_EQ(net.GetFriends()[0], Rv::PureString("11"));
  EXPECT_EQ(net.GetFriends()[1], Rv::PureString("22"));
  ASSERT_TRUE(stepUntil([&] { return server.friendsOf(user).size() == 2; }));
  EXPECT_EQ(server.friendsOf(user), (std::vector<std::string>{"11", "22"}));
}

TEST_F(NetTest, FriendsGivenWhileTheConnectionIsMadeGoOnceItIsLoggedIn) {
  startServer();
  // The service answers the friends list a frame after sign-in, long
  // before the connection's handshake is done.
  net.OnUserLoggedIn(5, "Early");
  Rv::DynamicArray<Rv::String> ids;
  ids.add(Rv::String("G:11"));
  ids.add(Rv::String("G:12"));
  net.OnUpdateUserFriendList(ids);
  // Makes sure the list really came before the login was complete. Otherwise the wait below would
  // only repeat the direct case of the test above.
  ASSERT_NE(connectionState(), 4);
  ASSERT_TRUE(stepUntil([&] { return server.friendUpdates() == 1; }));
  const unsigned int user = net.GetGameServer()->GetServerUserId();
  EXPECT_EQ(server.friendsOf(user), (std::vector<std::string>{"11", "12"}));
  // Extra frames in which a list that was not marked as sent would go out again.
  steps(30);
  EXPECT_EQ(server.friendUpdates(), 1u) << "sent once";

  // Signed out before the connection was up: nothing is sent for the old
  // player.
  net.OnUserLoggedOut(5);
  steps(30);
  net.OnUserLoggedIn(6, "Later");
  // Reaching state 4 is what releases a waiting list. A list left over from player 5 would
  // therefore go out now, and the count would rise to 2.
  ASSERT_TRUE(stepUntil([&] { return connectionState() == 4; }));
  steps(30);
  EXPECT_EQ(server.friendUpdates(), 1u);
}

TEST_F(NetTest, ThePlayerIsAskedToSignInThroughTheMessageBoxHandler) {
  rvtest::MsgBoxScope boxes;
  rvtest::MsgBoxLayerDouble* layer = boxes.layer.get();
  cGUIMsgBoxHandler* handler = boxes.handler;
  write("player.cfg", "authenticated 0\n");
  service().open(folder);
  steps(3);
  // An empty delegate is accepted. The call returns false straight away, and the box appears only
  // in the frames that follow.
  EXPECT_FALSE(net.ForceSignInIfNeeded(Rv::Delegate<void(bool)>()));
  // The layer and Net are both driven, since the request has to pass through the handler before
  // the layer shows it.
  for (int i = 0; i < 4; ++i) {
    layer->Process(1.0f / 60.0f);
    step();
  }
  ASSERT_EQ(layer->shown.size(), 1u);
  auto* request = dynamic_cast<cGUIDefaultMsgBoxInstance*>(layer->shown[0]);
  ASSERT_TRUE(request);
  EXPECT_EQ(handler->GetActive(), request);
  EXPECT_EQ(request->GetLogName(), Rv::PureString("SIGNIN_GAMECENTER"));
  // The same kind, priority, flags and button as SignInBoxNeeded reports, now read from the box
  // that was really shown.
  EXPECT_EQ(request->m_Kind, 2u);
  EXPECT_EQ(request->m_Priority, 1);
  EXPECT_EQ(request->m_Flags, 0);
  ASSERT_EQ(request->GetButtonCount(), 1);
  EXPECT_EQ(request->GetButton(0).m_TextKey.view(), Rv::PureString("MBOK"));
  // Holds the request past its closing. Its fields are read after the handler has become inactive,
  // when nothing else here guarantees that it still exists.
  const RCOReference<cGUIMsgBoxInstance> held(request);
  // Presses the only button. Its index 0 is also the result expected once the box has closed.
  EXPECT_TRUE(layer->Answer(0));
  for (int i = 0; i < 6; ++i) {
    layer->Process(1.0f / 60.0f);
    step();
  }
  EXPECT_FALSE(handler->IsActive());
  EXPECT_FALSE(request->m_Open);
  EXPECT_EQ(request->m_Result, 0);
}

TEST_F(NetTest, TheChatHandlerFollowsTheProfileAndCountsDisplayRequests) {
  cPinballAVCHandler handler;
  userProfile.m_FlagsSection.m_Flags[0] = 1;
  handler.Init();
  EXPECT_TRUE(handler.IsEnabled());
  // The profile flag is picked up in Init, so each change of it is followed by another Init.
  userProfile.m_FlagsSection.m_Flags[0] = 0;
  handler.Init();
  EXPECT_FALSE(handler.IsEnabled());
  // The count is of requests to hide: DisableDisplay raises it and EnableDisplay lowers it. Here
  // it stays at 0, then goes to 1, 2 and back to 1.
  handler.EnableDisplay();
  EXPECT_EQ(handler.GetDisplayCount(), 0) << "never below 0";
  handler.DisableDisplay();
  handler.DisableDisplay();
  handler.EnableDisplay();
  EXPECT_EQ(handler.GetDisplayCount(), 1);
}

TEST_F(NetTest, ThePresenceHandlerEndsInItsFirstUpdateAndStaysHeld) {
  online.createPresence();
  ASSERT_NE(online.presence(), nullptr);
  // Set before the first step, while the presence process has not finished yet.
  online.setPresence(Rv::PureString("RP_MAINMENU"));
  step();
  EXPECT_EQ(online.presence()->GetState(), PlatformLib::PS_Finished);
  // The process has finished, but its owner still holds it, so a later change of presence must
  // still be accepted.
  online.setPresence(Rv::PureString("RP_TABLE"));
}

}  // namespace
}  // namespace nettest
