#pragma once
// The table's score keeping.
//
// ScoreBoard ("ScoreBoard", base "ArcadeFX"): every award of the table goes
// through AddScore, which scales it by the multiplier, adds it to the
// score, keeps a one-minute log (for the best sum of awards within 60 s and
// the score speed) and returns the award's text. Once per frame, at the end
// of the table's frame, LaunchScore shows the frame's largest award as a 3D
// pop-up at the node it was scored at, or, scored without a node, split
// evenly over the balls in play.
//
// Awards are scaled in double precision, rounded half up and saturated to
// the 64-bit range (an award never turns negative and never lowers the
// score), and the score saturates likewise.
//
// Score ("Score"): a fixed award of the table's logic, optionally bound to a
// table-model node; it emits the award's text ("addedScore") or, when
// nothing was scored, "noScore" (also for a negative award, which scores
// nothing).
//
// The one-minute log is a ring buffer: the entries leave from its head
// without the others moving, and its storage is kept once it has grown.
// Its text form is "{{award:time}, ...}" (times with three decimals), its
// saved form an s16 count and per entry the award (s64) and the time (the
// float's four bytes, written while they fit); a saved count larger than
// the data left, or entries out of time order or at no finite time, are
// refused and the log kept.
#include "Ball/ArcadeFX.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"

#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

#include <memory>


namespace Rv::Fp {
class Space;
}
namespace Table {
class Table;
}

// One award of the log and the table's game time it was scored at.
struct ScoreboardEntry {
  u64 award = 0;
  f32 time = 0.0f;
};

// The one-minute log: entries in time order, oldest at the head.
class ScoreLog {
 public:
  ScoreLog() = default;
  ScoreLog(const ScoreLog& other) { *this = other; }
  ScoreLog& operator=(const ScoreLog& other);

  s32 count() const { return m_count; }
  bool isEmpty() const { return m_count == 0; }
  const ScoreboardEntry& operator[](s32 i) const { return m_items[(m_head + u32(i)) & m_mask]; }
  // Grows the storage (doubling) when it is full.
  void add(const ScoreboardEntry& entry);
  void removeFirst(s32 n);
  // Empties the log; the storage stays.
  void clear() {
    m_head = 0;
    m_count = 0;
    m_sum = 0;
    m_headUncounted = false;
  }
  // The minute's sum: the entries at times before from (or at no number)
  // leave it, and all but the newest of them leave the log, which keeps
  // that one at its head, uncounted. A log as built, copied or loaded
  // counts every entry.
  unsigned __int128 slide(f32 from);
  // Room for n entries without growing.
  void reserve(s32 n);
  s32 capacity() const { return s32(m_capacity); }

  // Counts, awards and times equal.
  friend bool operator==(const ScoreLog& a, const ScoreLog& b);

 private:
  std::unique_ptr<ScoreboardEntry[]> m_items;
  u32 m_capacity = 0;  // a power of two, or 0
  u32 m_mask = 0;
  u32 m_head = 0;
  s32 m_count = 0;
  unsigned __int128 m_sum = 0;  // of the counted entries
  bool m_headUncounted = false;
};

// The provider of the "ScoreList" property: signature "[{int,float}]",
// definition "{int,float}[]".
class VTScoreListPVP : public VTPropertyValueProvider<ScoreLog> {
 public:
  VT_PVP_OPERATIONS(ScoreLog)
  VTScoreListPVP() : VTPropertyValueProvider<ScoreLog>(ScoreLog(), ScoreLog()) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("{int,float}[]"); }
  VTStr GetSignature() override { return VTStr::Ref("[{int,float}]"); }
  // The empty log prints as "{}", not as "None".
  VTStr ToString(VTEngine* engine, const ScoreLog& value) override;
  ScoreLog ParseValue(VTEngine* engine, const Rv::PureString& text) override;
  void SaveValue(DataBufferIOHandler& out, const ScoreLog& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, ScoreLog& value, u32 version) override;
  s32 Compare(const ScoreLog& a, const ScoreLog& b) override { return a == b ? 0 : 1; }
};

// What the score board needs of its table engine (`VTTable` implements
// it): the frame's largest award with its node, the balls in play, the
// player's pop-up thresholds and the table host that shows the pop-ups.
class ScoreBoardTable {
 public:
  // Null for an engine that is no table.
  static ScoreBoardTable* Of(VTEngine* engine) { return engine ? engine->Services().Get<ScoreBoardTable>() : nullptr; }

  // The largest award of the frame so far (0: none) and its node (null:
  // none); cleared by LaunchScore every frame.
  virtual u64& BestAward() = 0;
  virtual Rv::Fp::Space*& BestAwardNode() = 0;
  // Bit n set while ball n is on the table.
  virtual u32 BallsInTable() = 0;
  // The profile's smallest award that shows a pop-up, and the award from
  // which the pop-up is large.
  virtual s32 MinPopupAward() = 0;
  virtual s32 LargePopupAward() = 0;
  virtual Table::Table* ScoreHost() = 0;
  // The node of the table model with that name (a score's position); null
  // when the model has none or there is no table host.
  virtual Rv::Fp::Space* ScoreNode(const Rv::PureString& name);

 protected:
  ~ScoreBoardTable() = default;
};

class ScoreBoard : public ArcadeFX {
  VT_TARGET(ScoreBoard, ArcadeFX)
  VT_FIELD(bool, Enabled, true)
  VT_FIELD(s64, BestOneMinute, 0)
  VT_FIELD(s64, Score, 0)
  // The score log's start, in the table's game time.
  VT_FIELD(f32, Time, 0.0f)
  VT_FIELD(f32, ScoreMultiplyer, 1.0f)
  VT_FIELD(ScoreLog, ScoreList)
  VT_SIGNAL(s64, score)       // the new score, after every award
  VT_SIGNAL(s64, scoreAdded)  // the award, after scaling

  // The window of the best one-minute score, seconds.
  static constexpr f32 kWindow = 60.0f;
  // The log's room, taken when the table is set up, so that awarding
  // allocates nothing in play (it grows only for more awards in a minute).
  static constexpr s32 kLogRoom = 1024;

  // The award scaled by the multiplier, added; its text (empty when
  // nothing was scored: disabled, or an award that scales to 0).
  VTUcs2 AddScore(u64 award, Rv::Fp::Space* node, bool convertMillion);
  // The frame's largest award as pop-ups; then it is cleared.
  void LaunchScore(ScoreBoardTable* table);
  // The score per second since the log's start; 0 within 1e-6 s of it.
  f32 GetScoreSpeed();
  void UpdateScoreList(u64 award);
  // The log starts at the table's game time, empty, best one-minute score 0.
  void StartScoreLog();

  void Initialize() override;
  // Score 0, multiplier 1, enabled; the log and the best minute stay.
  void Reset() override;
  void SetArcadeFXs(u32 flags) override { m_popups = (flags & 4u) != 0; }
  bool GetPopups() const { return m_popups; }

  void SlotHandlerreset() { Reset(); }
  void OnsetMultiplyer(const f32& value) { m_ScoreMultiplyer = value; }
  void SlotHandlerresetMultiplyer() { m_ScoreMultiplyer = 1.0f; }

  // The award after scaling: rounded half up, within 0 ... 2^63 - 1.
  static u64 Scale(u64 award, f32 multiplier);

 private:
  void ShowPopup(Table::Table& host, u64 award, const Rv::Point3_float& at, s32 large);

  ScoreBoardTable* m_table = nullptr;
  bool m_popups = true;
};

class Score : public VTTarget {
  VT_TARGET(Score, VTTarget)
  VT_RESET_FIELDS
  VT_FIELD_RESET(s64, Score, 1000)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(bool, convertMillion, true)
  VT_FIELD(bool, upperCase, false)
  VT_SIGNAL(VTUcs2, addedScore)
  VT_SIGNAL(VTVoid, noScore)

  void InitializeGeometry() override;
  void Initialize() override;
  void Reset() override { RestoreResetSnapshot(); }

  void OnsetScore(const s64& value) { m_Score = value; }
  void OnaddScore(const s64& value);
  void SlotHandlerpoint() { OnaddScore(m_Score); }

  Rv::Fp::Space* GetNode() const { return m_node; }

 private:
  Rv::Fp::Space* m_node = nullptr;
};
