/*
 * Keeps the score: a Score object hands each award to the ScoreBoard singleton and raises the text
 * it gets back, or noScore when that is empty. AddScore scales the award, adds it to the total,
 * logs it with its time and leaves the largest one with the table, until LaunchScore turns it into
 * popups and clears it. ScoreLog is a ring with a running sum, from which the board takes its best
 * total within a time window. VTScoreListPVP converts the log to and from text and saved data.
 */
#include "Scoreboard/ScoreBoard.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTUtil.h"

#include "Table/Table.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureUcs2.h"
#include "rv/scene/Space.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

VT_REGISTER(ScoreBoard, "ScoreBoard") {
  VT_PROP(Enabled, kVTSaved);
  VT_PROP(BestOneMinute, kVTSaved);
  VT_PROP(Score, kVTSaved);
  VT_PROP(Time, kVTSaved);
  VT_PROP(ScoreMultiplyer, kVTSaved);
  VT_PROP_AS(ScoreList, VTScoreListPVP, kVTSaved);
  r.Slot("reset", &Self::SlotHandlerreset);
  r.Slot("setMultiplyer", &Self::OnsetMultiplyer);
  r.Slot("resetMultiplyer", &Self::SlotHandlerresetMultiplyer);
  VT_SIG(score);
  VT_SIG(scoreAdded);
}

VT_REGISTER(Score, "Score") {
  VT_PROP(Score, kVTSaved);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(convertMillion, kVTSaved);
  VT_PROP(upperCase, kVTSaved);
  r.Slot("setScore", &Self::OnsetScore);
  r.Slot("addScore", &Self::OnaddScore);
  r.Slot("point", &Self::SlotHandlerpoint);
  VT_SIG(addedScore);
  VT_SIG(noScore);
}

namespace {

constexpr u64 kMaxScore = u64(std::numeric_limits<s64>::max());

s64 SaturatedAdd(s64 score, u64 award) {
  // Comparing with the room left avoids overflowing the sum itself: with 5 left below the maximum,
  // an award of 10 gives the maximum.
  if (score >= 0 && award > kMaxScore - u64(score)) return std::numeric_limits<s64>::max();
  if (score < 0) {
    // A negative score (set by a table) climbs back through zero.
    const u64 magnitude = u64(-(score + 1)) + 1;
    // Score -100 has magnitude 100: an award of 250 leaves 150, an award of 30 gives -70. Adding 1
    // after the negation lets even the lowest s64 have a magnitude.
    if (award >= magnitude) {
      const u64 rest = award - magnitude;
      return rest > kMaxScore ? std::numeric_limits<s64>::max() : s64(rest);
    }
    return score + s64(award);
  }
  return score + s64(award);
}

s64 Saturated(unsigned __int128 sum) { return sum > kMaxScore ? std::numeric_limits<s64>::max() : s64(u64(sum)); }

}  // namespace

// --- ScoreLog.

ScoreLog& ScoreLog::operator=(const ScoreLog& other) {
  // Without this test, assigning a log to itself would clear the entries it is about to copy.
  if (this == &other) return *this;
  clear();
  reserve(other.m_count);
  for (s32 i = 0; i < other.m_count; ++i) add(other[i]);
  return *this;
}

void ScoreLog::reserve(s32 n) {
  if (n <= 0 || u32(n) <= m_capacity) return;
  // Doubling from 16 keeps the capacity a power of two, which m_mask needs to wrap positions; a
  // request for 17 gives 32.
  u32 capacity = m_capacity ? m_capacity : 16u;
  while (capacity < u32(n)) capacity *= 2;
  std::unique_ptr<ScoreboardEntry[]> items(new ScoreboardEntry[capacity]);
  // Entries are read in log order through the old head and mask, so this must finish before those
  // fields change. The oldest entry lands in slot 0.
  for (s32 i = 0; i < m_count; ++i) items[size_t(i)] = (*this)[i];
  m_items = std::move(items);
  m_capacity = capacity;
  m_mask = capacity - 1;
  m_head = 0;
}

void ScoreLog::add(const ScoreboardEntry& entry) {
  if (u32(m_count) == m_capacity) reserve(m_count + 1);
  // With capacity 16, head 14 and 3 entries, the new one goes to slot 17 & 15 = 1.
  m_items[(m_head + u32(m_count)) & m_mask] = entry;
  ++m_count;
  m_sum += entry.award;
}

void ScoreLog::removeFirst(s32 n) {
  if (n <= 0) return;
  if (n >= m_count) {
    clear();
    return;
  }
  // An uncounted head has already left m_sum, so the subtraction starts behind it.
  for (s32 i = m_headUncounted ? 1 : 0; i < n; ++i) m_sum -= (*this)[i].award;
  m_head = (m_head + u32(n)) & m_mask;
  m_count -= n;
  m_headUncounted = false;
}

// Moves the window start to from and returns the sum of the awards inside. The last entry before
// the window stays as an uncounted head. With awards 100, 200, 300 and 400 at times 0, 10, 40 and
// 70, a start of 20 gives 700 and keeps the 200 as head. Awards once subtracted do not return, so
// from must not go backwards.
unsigned __int128 ScoreLog::slide(f32 from) {
  s32 first = m_headUncounted ? 1 : 0;
  while (first < m_count && !((*this)[first].time >= from)) {
    m_sum -= (*this)[first].award;
    ++first;
  }
  if (first > 0) {
    m_head = (m_head + u32(first - 1)) & m_mask;
    m_count -= first - 1;
    m_headUncounted = true;
  }
  return m_sum;
}

bool operator==(const ScoreLog& a, const ScoreLog& b) {
  if (a.m_count != b.m_count) return false;
  for (s32 i = 0; i < a.m_count; ++i) {
    if (a[i].award != b[i].award || a[i].time != b[i].time) return false;
  }
  return true;
}

// --- VTScoreListPVP.

VTStr VTScoreListPVP::ToString(VTEngine* engine, const ScoreLog& value) {
  Rv::DynamicArray<char> text;
  text.reserve(16 + value.count() * 24);
  auto append = [&](const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) text.add(s[i]);
  };
  append("{", 1);
  for (s32 i = 0; i < value.count(); ++i) {
    if (i > 0) append(", ", 2);
    char entry[64];
    char* p = entry;
    *p++ = '{';
    p = std::to_chars(p, entry + sizeof entry, value[i].award).ptr;
    *p++ = ':';
    // The limit stops one short of the buffer, so the closing brace fits even when to_chars runs
    // out of room and returns the end.
    p = std::to_chars(p, entry + sizeof entry - 1, value[i].time, std::chars_format::fixed, 3).ptr;
    *p++ = '}';
    append(entry, size_t(p - entry));
  }
  append("}", 1);
  return MakeText(engine, Rv::PureString(text.items(), text.count()));
}

ScoreLog VTScoreListPVP::ParseValue(VTEngine*, const Rv::PureString& text) {
  // Every run of characters between blanks, commas and braces is one entry
  // "award:time" (the award a signed 64-bit number, read as it stands), so
  // that "{{600:0.000}, {500:30.000}}" and "{ {600:0}, {500:30} }" read
  // alike.
  ScoreLog result;
  const char* p = text.data();
  const char* end = p ? p + text.length() : p;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '{' || c == '}'; };
  while (p < end) {
    while (p < end && separator(*p)) ++p;
    const char* begin = p;
    while (p < end && !separator(*p)) ++p;
    if (begin == p) break;
    ScoreboardEntry entry;
    const char* colon = static_cast<const char*>(std::memchr(begin, ':', size_t(p - begin)));
    s64 award = 0;
    // An unreadable number leaves the award at 0, and the entry is still added.
    std::from_chars(begin, colon ? colon : p, award);
    entry.award = u64(award);
    if (colon) std::from_chars(colon + 1, p, entry.time);
    result.add(entry);
  }
  return result;
}

void VTScoreListPVP::SaveValue(DataBufferIOHandler& out, const ScoreLog& value, u32) {
  out.se_write<s16>(static_cast<s16>(value.count()));
  for (s32 i = 0; i < value.count(); ++i) {
    out.se_write<s64>(static_cast<s64>(value[i].award));
    if (out.GetSize() - out.GetPosition() >= 4) {
      // The time travels as its four raw bytes, and LoadValue reads it back the same way.
      u8 bytes[4];
      std::memcpy(bytes, &value[i].time, 4);
      out.WriteBytes(bytes, 4);
    }
  }
}

void VTScoreListPVP::LoadValue(VTEngine*, DataBufferIOHandler& in, ScoreLog& value, u32) {
  const s16 count = in.se_read<s16>();
  // An entry takes 12 bytes: a count the data left cannot hold is refused,
  // and the log stays as it was.
  if (count < 0 || u64(count) * 12u > u64(in.GetSize() - in.GetPosition())) {
    in.MarkMalformed();
    return;
  }
  // The entries are in time order, at finite times; anything else is no
  // log this board wrote, and is refused too.
  ScoreLog loaded;
  loaded.reserve(count);
  for (s16 i = 0; i < count; ++i) {
    ScoreboardEntry entry;
    entry.award = static_cast<u64>(in.se_read<s64>());
    u8 bytes[4] = {0, 0, 0, 0};
    in.ReadBytes(bytes, 4);
    std::memcpy(&entry.time, bytes, 4);
    // Equal times pass, as several awards can share one moment. slide relies on this order,
    // because it stops at the first entry inside the window.
    if (!std::isfinite(entry.time) || (i > 0 && entry.time < loaded[i - 1].time)) {
      in.MarkMalformed();
      return;
    }
    loaded.add(entry);
  }
  value = loaded;
}

// --- ScoreBoard.

u64 ScoreBoard::Scale(u64 award, f32 multiplier) {
  // Rounds halves upward: 5 at 1.5 is 7.5 and becomes 8, while 1 at 0.25 becomes 0, which AddScore
  // treats as no score.
  const double scaled = std::floor(static_cast<double>(award) * static_cast<double>(multiplier) + 0.5);
  if (!(scaled > 0.0)) return 0;  // also NaN
  // As a double the literal is 2^63, just past the signed range, so this clamp also keeps the cast
  // below in range.
  if (scaled >= 9223372036854775807.0) return kMaxScore;
  return static_cast<u64>(scaled);
}

VTUcs2 ScoreBoard::AddScore(u64 award, Rv::Fp::Space* node, bool convertMillion) {
  if (!m_Enabled) return VTUcs2();
  const u64 scaled = Scale(award, m_ScoreMultiplyer);
  if (scaled == 0) return VTUcs2();
  m_Score = SaturatedAdd(m_Score, scaled);
  // Receivers get scoreAdded from this call before score is raised, and m_Score already holds the
  // new total by then.
  UpdateScoreList(scaled);
  Raise(score, m_Score);
  // On a tie the earlier award and its node stay. A null node is stored too, and makes LaunchScore
  // share the award among the balls.
  if (m_table && scaled > m_table->BestAward()) {
    m_table->BestAward() = scaled;
    m_table->BestAwardNode() = node;
  }
  return Point2Str(GetEngine(), scaled, convertMillion);
}

void ScoreBoard::UpdateScoreList(u64 award) {
  Raise(scoreAdded, static_cast<s64>(award > kMaxScore ? kMaxScore : award));
  const f32 now = GetEngine() ? GetEngine()->GetTime() : 0.0f;
  m_ScoreList.add(ScoreboardEntry{award, now});
  // The new entry must be added first to be part of the sum; one exactly kWindow old still counts.
  const s64 sum = Saturated(m_ScoreList.slide(now - kWindow));
  if (sum > m_BestOneMinute) m_BestOneMinute = sum;
}

void ScoreBoard::StartScoreLog() {
  // m_Score is not touched here, so GetScoreSpeed divides the whole standing total by the time
  // since this call.
  m_Time = GetEngine() ? GetEngine()->GetTime() : 0.0f;
  m_ScoreList.clear();
  m_BestOneMinute = 0;
}

f32 ScoreBoard::GetScoreSpeed() {
  const f32 now = GetEngine() ? GetEngine()->GetTime() : 0.0f;
  const f32 seconds = now - m_Time;
  // Covers a zero interval as well as an engine time earlier than m_Time.
  if (seconds < 1e-6f) return 0.0f;
  return static_cast<f32>(static_cast<double>(m_Score) / static_cast<double>(seconds));
}

void ScoreBoard::Initialize() {
  Reset();
  m_ScoreList.reserve(kLogRoom);
  m_table = ScoreBoardTable::Of(GetEngine());
  m_popups = true;
  m_Enabled = true;
  m_Time = 0.0f;
  m_BestOneMinute = 0;
}

void ScoreBoard::Reset() {
  m_Score = 0;
  m_ScoreMultiplyer = 1.0f;
  m_Enabled = true;
}

void ScoreBoard::ShowPopup(Table::Table& host, u64 award, const Rv::Point3_float& at, s32 large) {
  // A negative threshold means no popup is large; it is tested before the cast, which would turn
  // it into a huge number.
  host.addScorePopup(static_cast<s64>(award > kMaxScore ? kMaxScore : award), at,
                     large >= 0 && award >= u64(large));
}

void ScoreBoard::LaunchScore(ScoreBoardTable* table) {
  if (!table) return;
  const u64 award = table->BestAward();
  if (award == 0) return;
  Table::Table* host = table->ScoreHost();
  if (m_popups && host) {
    const s32 minimum = table->MinPopupAward();
    const s32 large = table->LargePopupAward();
    // A threshold below 0 lets every award through.
    auto reaches = [minimum](u64 value) { return minimum <= 0 || value >= u64(minimum); };
    if (Rv::Fp::Space* node = table->BestAwardNode()) {
      if (reaches(award)) ShowPopup(*host, award, node->getWorldMatrix().getTranslation(), large);
    } else {
      const u32 balls = table->BallsInTable();
      const u64 n = u64(std::popcount(balls));
      // Each ball shows an equal share and the remainder is dropped: 1000 over 3 balls gives 333
      // each. The test rules out division by zero and a share of 0.
      if (n > 0 && award > n) {
        const u64 share = award / n;
        if (reaches(share)) {
          const Rv::DynamicArray<Physics::Ball*>& inScene = host->scene().balls();
          // Takes the set bits from the lowest up: 1010 yields 0010, then 1000. A bit that matches
          // no ball in the scene shows nothing.
          for (u32 rest = balls; rest != 0; rest &= rest - 1) {
            const u32 bit = rest & (~rest + 1);
            for (Physics::Ball* ball : inScene) {
              if (ball && ball->m_bit == bit) {
                ShowPopup(*host, share, ball->m_position, large);
                break;
              }
            }
          }
        }
      }
    }
  }
  // Cleared even when no popup was shown, so that an award below the threshold does not linger and
  // the next one is compared with 0.
  table->BestAward() = 0;
  table->BestAwardNode() = nullptr;
}

Rv::Fp::Space* ScoreBoardTable::ScoreNode(const Rv::PureString& name) {
  Table::Table* host = ScoreHost();
  return host ? host->playfield().getSpaceByName(name) : nullptr;
}

// --- Score.

void Score::InitializeGeometry() {
  TakeResetSnapshot();
  // Reset first, so an empty name or an engine without a table leaves no node from an earlier
  // geometry.
  m_node = nullptr;
  if (m_geometry.isEmpty()) return;
  if (ScoreBoardTable* table = ScoreBoardTable::Of(GetEngine())) m_node = table->ScoreNode(m_geometry);
}

void Score::Initialize() { TakeResetSnapshot(); }

void Score::OnaddScore(const s64& value) {
  VTEngine* engine = GetEngine();
  auto* board = engine ? dynamic_cast<ScoreBoard*>(engine->GetTypeManager().GetSingleton(Rv::PureString("ScoreBoard"))) : nullptr;
  // A negative value scores nothing (as an unsigned award it would be
  // enormous).
  const u64 award = value > 0 ? static_cast<u64>(value) : 0;
  VTUcs2 text = board ? board->AddScore(award, m_node, m_convertMillion) : VTUcs2();
  if (text.length() == 0) {
    Raise(noScore);
    return;
  }
  if (m_upperCase) {
    // Upper-casing overwrites characters in place, so it works on a separate string and not on the
    // one AddScore returned.
    VTUcs2 own;
    own.Set(text.GetText(), text.GetLength());
    Rv::PureStaticUcs2(const_cast<u16*>(own.GetText()), own.length()).toUpperCase();
    Raise(addedScore, own);
    return;
  }
  Raise(addedScore, text);
}
