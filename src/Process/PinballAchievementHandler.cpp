/*
 * Keeps the achievements known in this run in line with the platform game service. An unlock is
 * recorded in the list at once, while its report runs later as a process that asks TakeReport
 * whether it may go out. The handler's own step works through the same list with one check at a
 * time and writes the answers back. A change of player clears the unlocked marks and restarts that
 * pass, but not the record of sent reports.
 */
#include "Process/PinballAchievementHandler.h"

#include "Events/ConfigObjects.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/OnlineLog.h"
#include "Process/PinballSocialTrophyGroup.h"

#include "rv/graphics/BitmapRepository.h"

cPinballCheckAchiProcess::cPinballCheckAchiProcess(int id)
    : Process(Rv::String("cPinballCheckAchiProcess"), true), m_AchievementID(id) {}

cPinballCheckAchiProcess* cPinballCheckAchiProcess::Create(int id) { return new cAppleCheckAchiProcess(id); }

bool cAppleCheckAchiProcess::OnWork(double) {
  // The answer is stored before the step returns true, so OnWork of the handler can read m_Result
  // once it sees PS_Finished.
  m_Result = GameCenter::isAchievementUnlocked(m_AchievementID);
  return true;
}

cPinballUnlockAchievement::cPinballUnlockAchievement(int id)
    : Process(Rv::String("cPinballUnlockAchievement"), true), m_AchievementID(id) {}

cPinballUnlockAchievement* cPinballUnlockAchievement::Create(int id) { return new cAppleUnlockAchievement(id); }

bool cAppleUnlockAchievement::OnWork(double) {
  if (m_Step == 2) return true;
  // Set before asking, so TakeReport runs once per process; the second step only ends it.
  m_Step = 2;
  const bool signedIn = cAppleRankingSystemHandler::IsUserConnected() && net.GetUserID() != PlatformLib::kNoOnlineID;
  if (cPinballAchievementHandler::Get()->TakeReport(m_AchievementID, signedIn)) {
    GameCenter::unlockAchievement(m_AchievementID);
  }
  return false;
}

cPinballAchievementHandler::cPinballAchievementHandler()
    : Service(Rv::String("PinballAchievementHandler"), true) {
  net.GetUserEvents().RegisterEventHandler<cPinballAchievementHandler, &cPinballAchievementHandler::OnUserEvent>(this);
}

cPinballAchievementHandler::~cPinballAchievementHandler() {
  net.GetUserEvents().UnregisterEventHandler(this);
  m_TrophyGroups.deleteAll();
}

void cPinballAchievementHandler::Destroy() {
  cPinballAchievementHandler* handler = PlatformLib::Singleton<cPinballAchievementHandler>::Take();
  if (!handler) return;
  net.GetUserEvents().UnregisterEventHandler(handler);
  if (handler->m_Check) handler->m_Check->Cancel();
  handler->m_Check = PlatformLib::RCOReference<cPinballCheckAchiProcess>();
  handler->Shutdown();
  handler->Shutdown_AtExit();
}

void cPinballAchievementHandler::Init(Rv::FileSystem* fs, const Rv::PureString& path) {
  CreateConfigObjects(path, fs, m_TrophyGroups);
  Rv::bitmapRepository.updateBitmapManagers();
  for (s32 i = 0; i < m_TrophyGroups.count(); ++i) {
    if (m_TrophyGroups[i]->m_Texture) m_TrophyGroups[i]->m_Texture->Upload();
  }
  m_Delay = 0.0f;
}

cPinballAchievementHandler::sAchiInfo* cPinballAchievementHandler::Find(int id) {
  for (s32 i = 0; i < m_Achievements.count(); ++i) {
    if (m_Achievements[i].m_ID == id) return &m_Achievements[i];
  }
  return nullptr;
}

bool cPinballAchievementHandler::IsAchivementUnlocked(int id) {
  if (const sAchiInfo* info = Find(id)) return info->m_Unlocked;
  // Asking about an unknown id enters it as locked, which is what makes OnWork check it with the
  // service later.
  m_Achievements.add(sAchiInfo{id, false});
  return false;
}

void cPinballAchievementHandler::SetUnlocked(int id) {
  ++m_Version;
  // The report process is made even for an id already marked unlocked, since TakeReport drops
  // repeats. The event below fires only when the mark changes.
  PlatformLib::RCOReference<cPinballUnlockAchievement> unlock(cPinballUnlockAchievement::Create(id));
  sAchiInfo* info = Find(id);
  if (info && info->m_Unlocked) return;
  if (info) {
    info->m_Unlocked = true;
  } else {
    m_Achievements.add(sAchiInfo{id, true});
  }
  m_Event.Trigger(id);
}

int cPinballAchievementHandler::FindSocialTrophyGrp(int groupID) const {
  for (s32 i = 0; i < m_TrophyGroups.count(); ++i) {
    if (m_TrophyGroups[i]->m_ID == groupID) return i;
  }
  return -1;
}

void cPinballAchievementHandler::Reset() {
  m_CheckIndex = 0;
  if (m_Check) m_Check->Cancel();
  m_Check = PlatformLib::RCOReference<cPinballCheckAchiProcess>();
  for (s32 i = 0; i < m_Achievements.count(); ++i) m_Achievements[i].m_Unlocked = false;
  ++m_Version;
}

void cPinballAchievementHandler::TakeUser(PlatformLib::OnlineID id) {
  // The same player again keeps the marks and the pass under way. Signing out clears m_UserID, so
  // signing in after that counts as a change.
  if (id == m_UserID) return;
  m_UserID = id;
  m_Delay = kCheckDelay;
  Reset();
}

void cPinballAchievementHandler::OnUserEvent(int event) {
  if (event == Net::UE_SignedIn || event == 3) {
    // What was earned while nobody was signed in is reported for this
    // player first; the reports run before the service's list is taken.
    for (s32 i = 0; i < m_Unreported.count(); ++i) {
      PlatformLib::RCOReference<cPinballUnlockAchievement> unlock(cPinballUnlockAchievement::Create(m_Unreported[i]));
    }
    m_Unreported.removeAll();
    TakeUser(net.GetUserID());
  } else if (event == Net::UE_SignedOut) {
    m_UserID = PlatformLib::kNoOnlineID;
    Reset();
  }
}

bool cPinballAchievementHandler::TakeReport(int id, bool playerSignedIn) {
  if (!playerSignedIn) {
    m_Unreported.asSet_add_nf(id);
    return false;
  }
  // The player is part of the key: achievement 1 earned by two players gives two reports, earned
  // twice by one player a single report.
  const sReport key{net.GetUserID(), id};
  if (m_Reported.indexOf(key) >= 0) return false;
  m_Reported.add(key);
  return true;
}

bool cPinballAchievementHandler::OnStart(double) {
  TakeUser(net.GetUserID());
  return true;
}

bool cPinballAchievementHandler::OnWork(double dt) {
  if (m_UserID == PlatformLib::kNoOnlineID) return false;
  if (m_Delay > 0.0f) {
    // With kCheckDelay 1.0 and steps of 0.5 the delay goes to 0.5, then 0.0, and the third step
    // goes on.
    m_Delay -= static_cast<float>(dt);
    return false;
  }
  if (!m_Check) {
    // After a full pass the index equals the count; an id added later makes it smaller again and
    // so gets its check.
    if (m_CheckIndex < m_Achievements.count()) {
      const sAchiInfo& entry = m_Achievements[m_CheckIndex];
      if (entry.m_Unlocked) {
        ++m_CheckIndex;
      } else {
        m_Check = PlatformLib::RCOReference<cPinballCheckAchiProcess>(cPinballCheckAchiProcess::Create(entry.m_ID));
      }
    }
    return false;
  }
  if (m_Check->GetState() == PlatformLib::PS_Finished) {
    if (!m_Check->HasError() && m_CheckIndex < m_Achievements.count()) {
      // The old mark is kept by the or, because SetUnlocked may have set it while the check ran,
      // and a false answer must not lock it again. After an error the entry stays as it was.
      m_Achievements[m_CheckIndex].m_Unlocked = m_Achievements[m_CheckIndex].m_Unlocked || m_Check->m_Result;
    }
    m_Check = PlatformLib::RCOReference<cPinballCheckAchiProcess>();
    ++m_CheckIndex;
    ++m_Version;
  }
  return false;
}
