#pragma once
// OnlineTableMenuServices: the online layer's answers to the table menus
// (cTableMenuServices of the GUI): the data package's tournament of a
// table (gPTSHandler), the achievement handler's unlocked achievements and
// its version, and the friends leaderboards (FriendsLBInfoHolder) as the
// icons read them. For every board asked for it keeps one GUI node that
// mirrors the holder's node; Refresh copies the holder's rows into it and
// bumps its stamp whenever they changed (the online layer's frame calls
// it, and GetLBData before it answers). Main thread only.
//
//   OnlineTableMenuServices services;
//   SetTableMenuServices(&services);
//   ... every frame: services.Refresh();
#include "Process/FriendsLBInfoHolder.h"
#include "QOM_GUI/Components/TableMenuServices.h"

#include "rv/DynamicArray.h"

class OnlineTableMenuServices final : public cTableMenuServices {
 public:
  bool HasTournament(s32 contextId) const override;
  Rv::SharedPointer<cFriendsLBNode> GetLBData(s32 leaderboardId, f32 age) override;
  bool IsAchievementUnlocked(s32 id) const override;
  u32 GetAchievementStamp() const override;

  // Mirrors every changed node of the holder into its GUI node.
  void Refresh();

 private:
  struct sBoard {
    s32 m_BoardID = 0;
    PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> m_Source;
    Rv::SharedPointer<cFriendsLBNode> m_Node;
    // What the node was last copied from.
    f32 m_Time = -1.0f;
    const FriendsLBInfoHolder::FriendLBData* m_Data = nullptr;
  };
  static void Mirror(sBoard& board);

  Rv::DynamicArray<sBoard> m_Boards;
};
