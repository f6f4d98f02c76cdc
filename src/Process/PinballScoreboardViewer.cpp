#include "Process/PinballScoreboardViewer.h"

#include "Process/GameCenter.h"
#include "Process/LeaderboardReads.h"
#include "Process/Net.h"

#include <utility>

using PlatformLib::RCOReference;
using PlatformLib::ScoreboardCache;

namespace {

// The platform's code of a missing network connection.
constexpr int kErrorNoNetwork = -1009;

}  // namespace

cPinballScoreboardViewerBase* cPinballScoreboardViewerBase::Create(int pageSize) {
  cAppleScoreboardViewer* viewer = new cAppleScoreboardViewer(pageSize);
  viewer->Register();
  return viewer;
}

// --- cPinballScoreboardViewer

cPinballScoreboardViewer::cPinballScoreboardViewer(int pageSize)
    : cPinballScoreboardViewerBase(Rv::String("cPinballScoreboardViewer")), m_PageSize(pageSize) {}

bool cPinballScoreboardViewer::SetScoreboardID(int id) {
  if (id == m_ScoreboardID && m_Cache) return false;
  m_ScoreboardID = id;
  return Refresh();
}

bool cPinballScoreboardViewer::SetFilter(int filter) {
  if (filter == m_Filter && m_Cache) return false;
  m_Filter = static_cast<u8>(filter);
  return Refresh();
}

bool cPinballScoreboardViewer::SetMyCountry(bool myCountry) {
  if (myCountry == m_MyCountry && m_Cache) return false;
  m_MyCountry = myCountry;
  return Refresh();
}

const PlatformLib::ScoreboardEntry* cPinballScoreboardViewer::GetEntry(int rank) {
  if (!m_Cache) return nullptr;
  // Widened: a rank far below the first must not wrap into the rows.
  const long long index = static_cast<long long>(rank) - m_FirstRank;
  if (index < 0 || index >= m_Cache->GetCount()) return nullptr;
  return m_Cache->GetEntry(static_cast<int>(index));
}

void cPinballScoreboardViewer::Reset() {
  m_Cache = RCOReference<ScoreboardCache>();
  m_ScoreboardSize = 0;
  m_ScoreboardID = -1;
  m_Filter = F_None;
  m_MyCountry = false;
  // A request still out is dropped when it is answered.
  m_LoadState = LS_Idle;
  ++m_Generation;
}

int cPinballScoreboardViewer::FindOnlineID(const PlatformLib::OnlineID& id) const {
  if (!m_Cache) return -1;
  for (int i = 0; i < m_Cache->GetCount(); ++i) {
    if (m_Cache->GetEntry(i)->m_ID == id) return i;
  }
  return -1;
}

void cPinballScoreboardViewer::UpdateRanks() {
  if (!m_Cache) return;
  for (int i = 0; i < m_Cache->GetCount(); ++i) {
    const PlatformLib::ScoreboardEntry& e = *m_Cache->GetEntry(i);
    m_Cache->SetEntry(static_cast<unsigned>(i), e.m_ID, m_FirstRank + i, e.GetName(), e.m_Score);
  }
}

void cPinballScoreboardViewer::StoreRows(RCOReference<ScoreboardCache> rows, PlatformLib::OnlineID player) {
  if (!rows || rows->GetCount() == 0) {
    m_Cache = RCOReference<ScoreboardCache>(ScoreboardCache::Create(0, 0));
    m_ScoreboardSize = 0;
    m_UserRank = 0;
    return;
  }
  m_Cache = std::move(rows);
  if (m_LoadState == LS_Ranked) {
    m_Cache->Sort();
    UpdateRanks();
  }
  m_ScoreboardSize = m_Cache->GetCount();
  m_UserRank = FindOnlineID(player) + 1;
}

void cPinballScoreboardViewer::Answered() {
  m_LoadState = LS_Idle;
  ++m_Version;
}

// --- cAppleScoreboardViewer

bool cAppleScoreboardViewer::Refresh() {
  m_Cache = RCOReference<ScoreboardCache>();
  // The size goes with the rows: a board that asks nothing (no id) is empty.
  m_ScoreboardSize = 0;
  m_LoadState = LS_Idle;
  m_RefreshRequested = true;
  ++m_Generation;
  return true;
}

bool cAppleScoreboardViewer::OnWork(double) {
  // A query held here has ended (the viewer slept until then).
  if (m_Transaction) TakeQuery();
  if (m_LoadState == LS_Idle && (!m_Cache || m_RefreshRequested)) {
    m_RefreshRequested = false;
    Update();
  }
  return false;
}

void cAppleScoreboardViewer::TakeQuery() {
  RCOReference<PlatformLib::GSScoreboardQueryTransaction> query = std::move(m_Transaction);
  m_Transaction = RCOReference<PlatformLib::GSScoreboardQueryTransaction>();
  // The viewer lives on after a failed query: its error is the query's.
  const bool failed = HasError() || query->HasError() || query->IsCancelled();
  ClearError();
  if (m_TransactionGeneration != m_Generation) return;  // asked for another board
  StoreRows(failed ? RCOReference<ScoreboardCache>() : PlatformBoardRead::StoreServerRows(*query, nullptr),
            PlatformBoardRead::ServerPlayer());
  Answered();
}

bool cAppleScoreboardViewer::OnCancel(double) {
  if (m_Transaction) m_Transaction->Cancel();
  m_Transaction = RCOReference<PlatformLib::GSScoreboardQueryTransaction>();
  m_LoadState = LS_Idle;
  return true;
}

void cAppleScoreboardViewer::Update() {
  if (m_ScoreboardID == -1) return;
  if (!GameCenter::isThisScoreboardIDForNewServer(m_ScoreboardID)) {
    if (m_Filter == F_All) {
      ReadPlatform(false);
    } else if (m_Filter == F_AroundMe || m_Filter == F_Friends) {
      // No neighbourhood query on the platform: the friends stand in.
      ReadPlatform(true);
    }
    return;
  }
  PlatformLib::eScoreboardTaskType type;
  switch (m_Filter) {
    case F_All: type = PlatformLib::SBTT_QueryTop; break;
    case F_AroundMe: type = PlatformLib::SBTT_QueryAround; break;
    case F_Friends: type = PlatformLib::SBTT_QueryFriends; break;
    default: return;
  }
  ++m_Version;
  m_LoadState = m_Filter == F_All ? LS_TopList : LS_Ranked;
  m_Transaction = PlatformBoardRead::StartServerQuery(type, m_ScoreboardID, m_FirstRank, m_PageSize);
  if (!m_Transaction) {
    // No connection to the server: an empty board.
    StoreRows(RCOReference<ScoreboardCache>(), PlatformLib::kNoOnlineID);
    Answered();
    return;
  }
  m_TransactionGeneration = m_Generation;
  // A failed or cancelled query only wakes the viewer, which shows an empty
  // board and goes on serving the screen.
  WaitForProcess(RCOReference<PlatformLib::Process>(m_Transaction), PlatformLib::SPFT_None, PlatformLib::SPFT_None,
                 PlatformLib::SPFT_None, PlatformLib::PS_Finished);
}

void cAppleScoreboardViewer::ReadPlatform(bool friends) {
  ++m_Version;
  m_LoadState = friends ? LS_Ranked : LS_TopList;
  const u32 generation = m_Generation;
  RCOReference<cAppleScoreboardViewer> self(this);
  PlatformBoardRead::Start(m_ScoreboardID, friends, m_PageSize, true,
                           [self, generation](int error, RCOReference<ScoreboardCache> rows) {
                             if (error == kErrorNoNetwork) net.SetOnline(false);
                             cAppleScoreboardViewer& v = *self;
                             // Cancelled, or asked for another board since.
                             if (v.IsCancelled() || v.IsFinished() || generation != v.m_Generation) return;
                             v.StoreRows(std::move(rows), net.GetUserID());
                             v.Answered();
                           });
}
