#pragma once
// cPinballAchievementHandler: the game's one view of the achievements. A
// table's earned achievement is recorded at once (SetUnlocked) and
// reported to the platform game service; after each sign-in the handler
// asks the service about every achievement it knows, one at a time, a
// second after the player changed, so that the menus and the trophy screen
// show what is unlocked. Readers compare m_Version with the value they last
// drew. It also holds the social trophy groups (PinballSocialTrophyGroup.h).
//
//   cPinballAchievementHandler* handler = PlatformLib::Singleton<cPinballAchievementHandler>::Get();
//   handler->Init();                        // start-up: the trophy list
//   handler->SetUnlocked(1);                // a table earned achievement 1
//   handler->IsAchivementUnlocked(1);       // true
//
// Reports: an achievement earned while nobody is signed in is kept as
// unreported and reported once a player signs in in the same run (before
// the service's answers are taken); the service sees one report per id and
// player in a run, however often a table earns it.
//
// The four small processes (check and unlock, each a game-side class with
// the platform's below it) run from the next process-manager update. Main
// thread only.
#include "Process/PlatformLib/Event.h"
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/Service.h"
#include "Process/PlatformLib/Singleton.h"

#include "rv/DynamicArray.h"
#include "rv/FileSystem.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class cPinballSocialTrophyGroup;

class cPinballCheckAchiProcess : public PlatformLib::Process {
 public:
  static cPinballCheckAchiProcess* Create(int id);
  int m_AchievementID = 0;
  bool m_Result = false;

 protected:
  explicit cPinballCheckAchiProcess(int id);
};

class cAppleCheckAchiProcess : public cPinballCheckAchiProcess {
 public:
  explicit cAppleCheckAchiProcess(int id) : cPinballCheckAchiProcess(id) {}
  bool OnWork(double dt) override;
};

class cPinballUnlockAchievement : public PlatformLib::Process {
 public:
  static cPinballUnlockAchievement* Create(int id);
  int m_AchievementID = 0;

 protected:
  explicit cPinballUnlockAchievement(int id);
};

class cAppleUnlockAchievement : public cPinballUnlockAchievement {
 public:
  explicit cAppleUnlockAchievement(int id) : cPinballUnlockAchievement(id) {}
  bool OnWork(double dt) override;
  int m_Step = 0;  // 0 not sent, 2 sent
};

class cPinballAchievementHandler : public PlatformLib::Service {
 public:
  static constexpr const char* kTrophyListPath = "game_cfg.rvp|SocialTrophyList.cfg";
  static constexpr float kCheckDelay = 1.0f;

  struct sAchiInfo {
    int m_ID = 0;
    bool m_Unlocked = false;
  };

  static cPinballAchievementHandler* Get() { return PlatformLib::Singleton<cPinballAchievementHandler>::Get(); }
  // Ends the instance (the program's end and tests); Get makes a new one.
  static void Destroy();

  cPinballAchievementHandler();
  ~cPinballAchievementHandler() override;

  // The trophy list (null fs: the global file system; another path for
  // tests), the pictures uploaded; the checks may begin at once.
  void Init(Rv::FileSystem* fs = nullptr, const Rv::PureString& path = Rv::PureString(kTrophyListPath));
  bool IsAchivementUnlocked(int id);
  void SetUnlocked(int id);
  int FindSocialTrophyGrp(int groupID) const;
  void Reset();
  void OnUserEvent(int event);

  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

  // Whether the unlock process of id may report it now: a player is signed
  // in and id has not been reported for this player in this run (it counts
  // as reported from now on). Without a player id is kept as unreported.
  bool TakeReport(int id, bool playerSignedIn);

  int m_Version = 0;
  PlatformLib::OnlineID m_UserID = PlatformLib::kNoOnlineID;
  float m_Delay = 0.0f;
  Rv::DynamicArray<sAchiInfo> m_Achievements;
  int m_CheckIndex = 0;
  PlatformLib::RCOReference<cPinballCheckAchiProcess> m_Check;
  PlatformLib::Event<void(int)> m_Event;
  Rv::DynamicArray<cPinballSocialTrophyGroup*> m_TrophyGroups;

 private:
  sAchiInfo* Find(int id);
  void TakeUser(PlatformLib::OnlineID id);

  struct sReport {
    PlatformLib::OnlineID m_Player;
    int m_ID;
    bool operator==(const sReport& other) const { return m_Player == other.m_Player && m_ID == other.m_ID; }
  };
  // Reported in this run, by player; earned while nobody was signed in.
  Rv::DynamicArray<sReport> m_Reported;
  Rv::DynamicArray<int> m_Unreported;
};
