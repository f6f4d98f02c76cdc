/*
 * Ranks the players by score once per reset and then announces one place per OngetNext call. Reset
 * fills two lists: Scores stays indexed by player number, and only Players is reordered. OngetNext
 * therefore looks up the player for the place first, then that player's score.
 */
#include "BallManager/Ranking.h"

#include "Ball/TableServicesInterface.h"
#include "BallManager/BallManager.h"
#include "BallManager/GameFlowServices.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTypeRegistry.h"

VT_REGISTER(Ranking, "Ranking") {
  VT_PROP(PlaceCounter, kVTSaved);
  VT_PROP(Players, kVTSaved);
  VT_PROP(Scores, kVTSaved);
  r.Slot("reset", &Self::Onreset);
  r.Slot("getNext", &Self::OngetNext);
  VT_SIG(place);
  VT_SIG(player1_score);
  VT_SIG(player2_score);
  VT_SIG(player3_score);
  VT_SIG(player4_score);
}

void Ranking::Reset() {
  m_manager = FindManager();
  m_Players.removeAll();
  m_Scores.removeAll();
  const s32 players = m_manager ? *m_manager->GetPlayers() : 0;
  for (s32 i = 0; i < players; ++i) {
    m_Players.add(i);
    m_Scores.add(static_cast<s64>(m_manager->GetPlayerScore(static_cast<u32>(i))));
  }
  // Lowest score first, the scores compared unsigned.
  const Rv::DynamicArray<s64>& scores = m_Scores;
  if (m_Players.count() > 1) {
    // The scores are u64 values kept as s64, so a signed comparison would rank one of 2^63 or more
    // below 0. Scores 300, 100, 200 leave Players as 1, 2, 0.
    m_Players.quickSort(0, m_Players.count() - 1, [&scores](const s64& a, const s64& b) {
      return static_cast<u64>(scores[static_cast<s32>(a)]) < static_cast<u64>(scores[static_cast<s32>(b)]);
    });
  }
  m_PlaceCounter = 0;
}

BallManager* Ranking::FindManager() {
  return m_engine ? static_cast<BallManager*>(m_engine->GetTypeManager().GetSingleton(Rv::PureString("BallManager")))
                  : nullptr;
}

void Ranking::OngetNext() {
  // A ranking restored from a saved game finds its ball manager here.
  if (!m_manager) m_manager = FindManager();
  if (GameFlowServices* flow = GameFlowServices::Of(m_engine)) flow->PlayerChanged(m_PlaceCounter);
  Raise(place, s64(m_PlaceCounter));
  const VTSignal<s64>* const scoreSignals[] = {&player1_score, &player2_score, &player3_score, &player4_score};
  if (m_PlaceCounter >= 0 && m_PlaceCounter < 4 && m_PlaceCounter < m_Players.count()) {
    const s64 player = m_Players[m_PlaceCounter];
    if (player >= 0 && player < 4 && player < m_Scores.count()) {
      // The place picks the signal and the player picks the score: with the scores above, place 0
      // sends 100 through player1_score.
      Raise(*scoreSignals[m_PlaceCounter], m_Scores[static_cast<s32>(player)]);
    }
  }
  ++m_PlaceCounter;
  const s32 players = m_manager ? *m_manager->GetPlayers() : 0;
  // Three players give places 0, 1, 2, 0. Without a ball manager the limit is 0, so the counter
  // returns to 0 after each call.
  if (m_PlaceCounter >= players) m_PlaceCounter = 0;
}
