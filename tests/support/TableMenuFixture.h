#pragma once
// What the table-menu suites (the collection, the switch, their bench)
// share: a catalogue of fixture tables put in place of the game's for the
// fixture's life.
//
//   rvtest::FixtureCatalogue catalogue;
//   catalogue.set({{0}, {1, 4, {301}}, {2, 4, {}, true}}, icons);  // id, group, achievements, listed only
#include "GUI/GUIRVTexture.h"
#include "Game/PreviewTableInfo.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

struct FixtureTable {
  FixtureTable(s32 i, s32 g = -1, std::vector<s32> a = {}, bool l = false)
      : id(i), group(g), achievements(std::move(a)), listed(l) {}
  s32 id;
  s32 group;
  std::vector<s32> achievements;
  bool listed;  // known from the listing only (not installed)
};

// The catalogue (tableInfo and gTableInfoHolder) of fixture tables; the
// game's comes back when the fixture goes.
class FixtureCatalogue {
 public:
  FixtureCatalogue() : m_saved(tableInfo), m_savedActive(gActiveTableID) { gActiveTableID = -1; }
  ~FixtureCatalogue() {
    gTableInfoHolder.Clear();
    tableInfo = m_saved;
    gActiveTableID = m_savedActive;
  }
  FixtureCatalogue(const FixtureCatalogue&) = delete;
  FixtureCatalogue& operator=(const FixtureCatalogue&) = delete;

  // Installed tables named "Table <id>" with the icon of icons[id % count]
  // (none with an empty list), leaderboard 100 + id; listed ones take the
  // package key "PACK_KEY".
  void set(const std::vector<FixtureTable>& tables, const std::vector<cGUIRVTexture*>& icons) {
    tableInfo.removeAll();
    for (const FixtureTable& t : tables) {
      TableInfo info;
      info.contextId = t.id;
      info.group = t.group;
      const std::string name = "Table " + std::to_string(t.id);
      info.name = Rv::Ucs2(name.c_str());
      for (size_t i = 0; i < t.achievements.size() && i < size_t(TableInfo::kAchievements); ++i) {
        info.systemAchievements[i] = t.achievements[i];
      }
      info.leaderboardAllTime = 100 + t.id;
      if (!icons.empty()) info.icon = Rv::SharedPointer<Rv::Texture>(icons[size_t(t.id) % icons.size()]->GetTexture());
      tableInfo.add(info);
    }
    gTableInfoHolder.Clear();
    gTableInfoHolder.Init();
    for (const FixtureTable& t : tables) {
      if (!t.listed) continue;
      cTableInfoBase& entry = *gTableInfoHolder.FindTableInfoPtrByContextID(t.id);
      entry.m_Preview = preview();
      entry.m_Preview->m_PackageName = Rv::String(Rv::PureString("PACK_KEY"));
      entry.m_State = cTableInfoBase::kStatePreview;
    }
  }
  // The same with the icons of an array of textures.
  template <size_t N>
  void set(const std::vector<FixtureTable>& tables, cGUIRVTexture (&icons)[N]) {
    std::vector<cGUIRVTexture*> list;
    for (cGUIRVTexture& icon : icons) list.push_back(&icon);
    set(tables, list);
  }
  // Installed tables 0 to n - 1, none in a group.
  static std::vector<FixtureTable> simple(int n) {
    std::vector<FixtureTable> tables;
    for (int i = 0; i < n; ++i) tables.push_back({i});
    return tables;
  }
  // A listing record that lives as long as the fixture.
  cPreviewTableInfo* preview() {
    m_previews.push_back(std::make_unique<cPreviewTableInfo>());
    return m_previews.back().get();
  }

 private:
  Rv::DynamicArray<TableInfo> m_saved;
  s32 m_savedActive;
  std::vector<std::unique_ptr<cPreviewTableInfo>> m_previews;
};

}  // namespace rvtest
