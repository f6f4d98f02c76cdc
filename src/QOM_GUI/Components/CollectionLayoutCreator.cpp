/*
 * Arranges a list of tables in a grid of rows, keeping neighbours of one group together where
 * asked. The permitted grid sizes come from a config, through Load or the serializer hook, into a
 * landscape and a portrait list. Create then either takes the first listed size that suits or
 * searches a range of sizes for the best score. Each trial runs InitLayout and LayAll on the same
 * members, so the grid left behind is that of the last trial laid.
 */
#include "QOM_GUI/Components/CollectionLayoutCreator.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/EmbeddedString.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cCollectionLayoutCreator, "cCollectionLayoutCreator") {
  GUI_PROP(UseDynamicMatrix);
  GUI_PROP(KeepGroupsInLine);
  GUI_PROP(MaxSize);
}

void tCLCClassRTI::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer*) {
  auto* creator = static_cast<cCollectionLayoutCreator*>(object.m_Object);
  if (!creator) return;
  // The entries are appended to what the list already holds; clearing is done by Load, not here.
  if (node.name == Rv::PureString("Landscape")) {
    cCollectionLayoutCreator::ReadLayouts(node.value, creator->GetLandscape(), "Landscape");
  } else if (node.name == Rv::PureString("Portrait")) {
    cCollectionLayoutCreator::ReadLayouts(node.value, creator->GetPortrait(), "Portrait");
  }
}

namespace {

// A positive decimal number of at most three digits, nothing else.
s32 PositiveNumber(const Rv::ConfigValue* value) {
  // Returns -1 for a missing value, a non-string, an empty text, a sign or a blank, and for zero.
  // The limit of three digits keeps the product of two such numbers far from overflow.
  if (!value || !value->isString()) return -1;
  const Rv::PureString text = value->string();
  if (text.length() == 0 || text.length() > 3) return -1;
  s32 n = 0;
  for (s32 i = 0; i < text.length(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n > 0 ? n : -1;
}

}  // namespace

void cCollectionLayoutCreator::ReadLayouts(const Rv::ConfigValue& value, Rv::DynamicArray<sLayout>& list,
                                           const char* listName) {
  // A single struct is accepted in place of an array and read as a list of one.
  const s32 count = value.isArray() ? value.count() : (value.isStruct() ? 1 : 0);
  for (s32 i = 0; i < count; ++i) {
    const Rv::Config* entry = value[i].structure();
    if (!entry) continue;
    const s32 x = PositiveNumber((*entry)["X"]);
    const s32 y = PositiveNumber((*entry)["Y"]);
    if (x < 0 || y < 0) {
      GUI::log_gui.write(Rv::logWarning, "collection layout: %n entry %n has no positive X and Y; skipped",
                         Rv::PureString(listName), i);
      continue;
    }
    // The limits have to be checked before the narrowing to s8 below, where a value such as 200
    // would become -56.
    if (x > kMaxColumns || y > kMaxRows || x * y > kMaxCells) {
      GUI::log_gui.write(Rv::logWarning,
                         "collection layout: %n entry %n (%n x %n) is beyond %n columns, %n rows or %n cells; skipped",
                         Rv::PureString(listName), i, x, y, kMaxColumns, kMaxRows, kMaxCells);
      continue;
    }
    list.add(sLayout{s8(x), s8(y)});
  }
}

void cCollectionLayoutCreator::Load(const Rv::Config& config) {
  // Takes just the two lists from the config; the switches are set to fixed values and m_MaxSize
  // keeps what it had.
  m_Landscape.removeAll();
  m_Portrait.removeAll();
  m_UseDynamicMatrix = false;
  m_KeepGroupsInLine = true;
  if (const Rv::ConfigValue* landscape = config["Landscape"]) ReadLayouts(*landscape, m_Landscape, "Landscape");
  if (const Rv::ConfigValue* portrait = config["Portrait"]) ReadLayouts(*portrait, m_Portrait, "Portrait");
}

bool cCollectionLayoutCreator::Initialize(const Rv::PureString& fileName) {
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  Rv::EmbeddedString<cConfigSerializer::kPathCapacity> path;
  path.format(Rv::PureString("%n%n"), holder ? holder->GetConfigPath() : Rv::PureString(""), fileName);
  cGUIDefaultConfigLoader fallback;
  cGUIConfigLoader& loader = gGUIConfigLoader ? *gGUIConfigLoader : fallback;
  Rv::Config* config = nullptr;
  if (loader.TryLoadConfig(path.view(), config, nullptr) != 0 || !config) {
    GUI::log_gui.write(Rv::logError, "%n: the collection layout cannot be loaded: %n", path.view(),
                       loader.LastMessages());
    // Emptied lists make Create leave a grid of 0 x 0 when it works from the lists, rather than
    // one from an earlier config.
    m_Landscape.removeAll();
    m_Portrait.removeAll();
    return false;
  }
  Load(*config);
  loader.ReleaseConfig(*config);
  return true;
}

s32 cCollectionLayoutCreator::GetMaxSize() const {
  if (m_UseDynamicMatrix) return m_MaxSize;
  // Looks at the last entry of each list alone, so the result is the largest size only if the
  // lists end with it: a final 5 x 3 counts as 15.
  const auto last = [](const Rv::DynamicArray<sLayout>& list) {
    return list.count() > 0 ? s32(list[list.count() - 1].m_X) * list[list.count() - 1].m_Y : 0;
  };
  return std::max(last(m_Landscape), last(m_Portrait));
}

void cCollectionLayoutCreator::InitLayout(s32 columns, s32 rows) {
  m_X = s8(std::clamp(columns, 0, s32(kMaxColumns)));
  m_Y = s8(std::clamp(rows, 0, s32(kMaxRows)));
  m_PreparedRows = m_Y;
  // m_Rows is not cleared; entries at or beyond a row's count are left from earlier trials and
  // mean nothing.
  for (s8& n : m_RowCount) n = 0;
}

bool cCollectionLayoutCreator::AddTable(s32& index, const sTableInfo* tables, s32 count) {
  // The width check matters to LayAll: with no columns the run would shrink to 0 and index would
  // never advance.
  if (index < 0 || index >= count || m_X <= 0) return false;
  s32 run = 1;
  const s8 group = tables[index].m_GroupID;
  if (m_KeepGroupsInLine && group != -1) {
    while (index + run < count && tables[index + run].m_GroupID == group) ++run;
  }
  // A group wider than the grid goes in pieces of a row.
  run = std::min(run, s32(m_X));
  // First fit from the top, so a later small run may fill a gap in an earlier row. With 4 columns,
  // a group of 6 is placed as 4 and, on the next call, 2. index moves only on success.
  for (s32 r = 0; r < m_PreparedRows; ++r) {
    if (m_X - m_RowCount[r] < run) continue;
    for (s32 i = 0; i < run; ++i) m_Rows[r][m_RowCount[r] + i] = s8(index + i);
    m_RowCount[r] = s8(m_RowCount[r] + run);
    index += run;
    return true;
  }
  return false;
}

bool cCollectionLayoutCreator::LayAll(const sTableInfo* tables, s32 count) {
  s32 index = 0;
  while (index < count) {
    if (!AddTable(index, tables, count)) return false;
  }
  return true;
}

void cCollectionLayoutCreator::Create(const sTableInfo* tables, s32 count, s32 orientation, f32 aspect) {
  count = std::clamp(count, 0, s32(kMaxCells));
  if (m_UseDynamicMatrix) {
    // A full 8 x 8 grid is the largest there is: 64 tables may fill it.
    const s32 fewer = std::min(count, kMaxCells - 1);
    f32 best = kStartScore;
    s32 bestX = kMinSearch, bestY = kMinSearch;
    for (s32 x = kMinSearch; x <= kMaxSearch; ++x) {
      for (s32 y = kMinSearch; y <= kMaxSearch; ++y) {
        const s32 cells = x * y;
        // Keeps sizes with at least one free cell (except at 64 tables) but less than a full row
        // of them. For 10 tables, 4 x 3 passes with 2 free; 5 x 2 has none and 3 x 5 has 5, so
        // both are skipped.
        if (cells <= fewer || cells - count >= x || cells > kMaxCells) continue;
        InitLayout(x, y);
        if (!LayAll(tables, count)) continue;
        // Lower is better: free cells plus the weighted distance from the wanted aspect. The
        // strict comparison below keeps the first size found on a tie.
        const f32 score = f32(cells - count) + kAspectWeight * std::fabs(f32(x) / f32(y) - aspect);
        if (score < best) {
          best = score;
          bestX = x;
          bestY = y;
        }
      }
    }
    // The trials overwrote the rows, so the winner is laid again. If no size qualified, this is
    // the smallest one of the search.
    InitLayout(bestX, bestY);
    LayAll(tables, count);
    return;
  }
  const Rv::DynamicArray<sLayout>& list = (orientation == 0 || orientation == 2) ? m_Landscape : m_Portrait;
  InitLayout(0, 0);
  for (s32 i = 0; i < list.count(); ++i) {
    m_Try = s8(i);
    InitLayout(list[i].m_X, list[i].m_Y);
    const bool fits = LayAll(tables, count);
    // An exactly full grid is passed over for the next entry: 12 tables skip 4 x 3 and settle on a
    // following 5 x 3. If nothing is accepted, the last entry tried stays in place.
    if (fits && s32(m_X) * m_Y != count) return;
  }
}
