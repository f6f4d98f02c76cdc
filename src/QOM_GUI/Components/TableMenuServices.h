#pragma once
// What the table menus (the table collection and the table switch) ask of
// the online services, which sit above the GUI: the tournament running on
// a table, the friends' leaderboard of a table and the achievements. The
// online layer installs its answers with SetTableMenuServices; without
// them every table has no tournament, no friends' data and no unlocked
// achievement.
//
//   class cOnlineTableMenuServices : public cTableMenuServices { ... };
//   SetTableMenuServices(&services);   // before the menus are built
//   if (TableMenuServices().HasTournament(id)) ...
#include "rv/SharedPointer.h"
#include "rv/Types.h"

// The friends' leaderboard of one table as the icons read it.
class cFriendsLBNode : public Rv::ReferenceCounted {
 public:
  // Grows with every change of the data.
  u32 m_Stamp = 0;
  bool m_HasData = false;
  // The friends' entries (the player among them), sorted by score.
  s32 m_EntryCount = 0;
  // The player's own index, -1 when not listed.
  s32 m_OwnIndex = -1;
  // The score of the first entry.
  s64 m_FirstScore = 0;
};

class cTableMenuServices {
 public:
  virtual ~cTableMenuServices() = default;
  // Whether a tournament runs on the table of that context id.
  virtual bool HasTournament(s32 /*contextId*/) const { return false; }
  // The friends' leaderboard node of a leaderboard id (requested and
  // queued when new; refreshed when older than age seconds), or null.
  virtual Rv::SharedPointer<cFriendsLBNode> GetLBData(s32 /*leaderboardId*/, f32 /*age*/) { return {}; }
  // Whether the achievement is unlocked (false while they are not known).
  virtual bool IsAchievementUnlocked(s32 /*id*/) const { return false; }
  // Grows whenever an achievement changes.
  virtual u32 GetAchievementStamp() const { return 0; }
};

// The installed services (the defaults above when none or null).
cTableMenuServices& TableMenuServices();
void SetTableMenuServices(cTableMenuServices* services);
