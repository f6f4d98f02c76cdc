#pragma once
// Doubles of the dot-matrix display as the ball manager writes its score
// texts to it (ScoreTextDisplay, ScoreTextTemplate, ScoreTextMessage of
// BallManager/ScoreText*.h), and of the table's score board as an engine
// object whose score is saved with the table's state:
// - "TextTemplateDouble": a message template; each MakeMessage makes a new
//   RuntimeTextDouble named after the template;
// - RuntimeTextDouble ("RuntimeTextDouble"): a runtime message that keeps
//   its text (UTF-16) and whether its timer was cleared; from its own pool,
//   released by its last holder;
// - "TextDisplayDouble": a dot-matrix interface that queues the messages it
//   gets (holding them) and logs "Clear", "On" and "AddMsg(<name>)" into
//   its log (its own, or one the test points it at);
// - "ScoreBoardDouble": ScoreBoardServices over a saved "Points" (s64), with
//   the best one-minute score and the score speed set by the test.
#include "Ball/TableServicesInterface.h"
#include "BallManager/ScoreBoardServices.h"
#include "BallManager/ScoreTextDisplay.h"
#include "BallManager/ScoreTextMessage.h"
#include "BallManager/ScoreTextTemplate.h"
#include "Engine/ObjectPool.h"
#include "Engine/VTPtr.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "support/TableServiceDefaults.h"

#include <string>
#include <vector>

namespace rvtest {

class RuntimeTextDouble : public VTTarget, public rvtest::ScoreTextMessageDefaults, public PooledObject<RuntimeTextDouble> {
  VT_TARGET(RuntimeTextDouble, VTTarget)

 public:
  using PooledObject<RuntimeTextDouble>::operator new;
  using PooledObject<RuntimeTextDouble>::operator delete;

  RuntimeTextDouble() { m_text.reserve(256); }
  void SetText(const VTUcs2& text) override { m_text.assign(reinterpret_cast<const char16_t*>(text.GetText()), text.GetLength()); }
  void ClearTimer() override { timerCleared = true; }

  // The text as UTF-8 (the tests' texts are ASCII).
  std::string text() const;
  // The template it was made from.
  std::string label;
  bool timerCleared = false;

 private:
  std::u16string m_text;
};

class TextTemplateDouble : public VTTarget, public rvtest::ScoreTextTemplateDefaults {
  VT_TARGET(TextTemplateDouble, VTTarget)
  VTTarget* MakeMessage() override;
  int made = 0;
};

class TextDisplayDouble : public VTTarget, public rvtest::ScoreTextDisplayDefaults {
  VT_TARGET(TextDisplayDouble, VTTarget)
  TextDisplayDouble() { queue.reserve(16); }
  void AddMsg(VTTarget& message) override;
  void Clear() override;
  void On() override { Log().push_back("On"); }

  std::vector<std::string>& Log() { return *m_log; }
  void SetLog(std::vector<std::string>* log) { m_log = log ? log : &m_ownLog; }
  // The queued messages, in order.
  std::vector<VTPtr<VTTarget>> queue;
  // The queued message made from that template; null when none is queued.
  RuntimeTextDouble* Queued(const std::string& label);
  // Its text; "<none>" when none is queued.
  std::string Text(const std::string& label);

 private:
  std::vector<std::string> m_ownLog;
  std::vector<std::string>* m_log = &m_ownLog;
};

class ScoreBoardDouble : public VTTarget, public ScoreBoardServices {
  VT_TARGET(ScoreBoardDouble, VTTarget)
  VT_FIELD(s64, Points, 0)

  u64 GetScore() override { return static_cast<u64>(m_Points); }
  void SetScore(u64 value) override { m_Points = static_cast<s64>(value); }
  u64 GetBestMinuteScore() override { return bestMinute; }
  void StartScoreLog() override {
    ++logStarts;
    bestMinute = 0;
  }
  f32 GetScoreSpeed() override { return speed; }
  u64 bestMinute = 0;
  f32 speed = 0.0f;
  int logStarts = 0;
};

}  // namespace rvtest
