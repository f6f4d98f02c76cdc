#pragma once
// The menu list of tables (one global `gTableInfoHolder`): one shared
// cTableInfoBase per context id, combining an installed table (TableInfo)
// and/or a preview record of the game configuration or of the data
// package. Built at start-up, rebuilt when tableInfoStamp moves and when
// the data package announces new previews; the changed event tells the
// menus. Entries are never removed: a table that disappears stays as a
// preview or becomes invisible. Main thread only.
#include "Game/PreviewTableInfo.h"
#include "Game/TableInfo.h"

#include "Process/PlatformLib/Event.h"
#include "rv/DynamicArray.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

class cTableInfoBase : public Rv::ReferenceCounted {
 public:
  // Source states.
  static constexpr u8 kStateNew = 255;
  static constexpr u8 kStateNone = 0;
  static constexpr u8 kStatePreview = 1;
  static constexpr u8 kStateInstalled = 5;
  static constexpr u8 kNoGroup = 255;

  struct GUIFunctor {
    // Installed entries by their sort key, every other entry by its sort
    // key + 128.
    static s32 compare(const Rv::SharedPointer<cTableInfoBase>& a, const Rv::SharedPointer<cTableInfoBase>& b);
  };

  void AddDataSource(const TableInfo& table);
  void AddDataSource(cPreviewTableInfo* preview);
  void InvalidatePreviewSource();
  void InvalidateTableInfoSource();

  bool IsInstalled() const { return m_State == kStateInstalled; }
  bool IsStartable() const { return IsInstalled(); }
  bool IsVisible() const { return m_Shown && m_State != kStateNone; }
  Rv::Texture* GetIconTexture(bool second = false) const { return second ? m_Icon2.get() : m_Icon.get(); }
  s32 GetRequiredAppVersion() const;
  bool IsUpdateAvailable() const;
  bool IsNewTable() const { return m_Preview && m_Preview->IsNew(); }
  // Not 255, and more than one entry of the holder has this group.
  bool IsRealGroup() const;
  Rv::PureUcs2 GetName() const;
  Rv::PureUcs2 GetDescription() const;
  Rv::PureString GetPackageName() const;
  Rv::PureString GetPackageDescription() const;
  s32 GetNameVO() const { return IsInstalled() ? m_Table.nameVoiceOver : -1; }
  // The leading system-achievement ids that are not -1.
  s32 GetAchivementNum() const;
  s32 GetAchivementId(s32 i) const;
  // Installed: the base path; otherwise empty.
  Rv::PureString GetDataPath() const;
  Rv::PureString GetShortName() const;
  const f32* GetSkinColor1() const;
  const f32* GetSkinColor2() const;
  Rv::PureString GetSkinPath() const;
  Rv::PureString GetFeatures() const;
  Rv::PureString GetTrailer() const;
  // The installed table's default high scores (count 0 when not installed).
  s32 GetDefaultHighScoreCount() const { return IsInstalled() ? m_Table.highScoreCount : 0; }
  const TableInfo::HighScore& GetDefaultHighScore(s32 i) const { return m_Table.highScores[i]; }

  s32 m_ContextID = -1;
  s32 m_SortKey = 0;
  s32 m_AllTimeLBID = -1;
  s32 m_WeeklyLBID = -1;
  s32 m_MultiLBID = -1;
  Rv::SharedPointer<Rv::Texture> m_Icon;
  Rv::SharedPointer<Rv::Texture> m_Icon2;
  TableInfo m_Table;
  cPreviewTableInfo* m_Preview = nullptr;
  u8 m_Group = kNoGroup;
  u8 m_GuiGroup = kNoGroup;
  u8 m_State = kStateNew;
  bool m_Shown = true;
};

class cTableInfoHolder {
 public:
  cTableInfoHolder() = default;
  cTableInfoHolder(const cTableInfoHolder&) = delete;
  cTableInfoHolder& operator=(const cTableInfoHolder&) = delete;

  // Builds the entries from tableInfo and the previews, and listens to the
  // data package's change event.
  void Init();
  // Rebuilds when tableInfoStamp moved.
  void Update();
  // Merges the preview records again.
  void OnPTSStampEvent();
  // Asks for a rebuild with the next Update.
  void ValidateTables() { ++tableInfoStamp; }
  // Drops every entry (tests, shut-down).
  void Clear();

  s32 GetCount() const { return m_Entries.count(); }
  Rv::SharedPointer<cTableInfoBase> GetTableInfo(s32 index) const { return m_Entries[index]; }
  s32 FindTableInfoByContextID(s32 id) const;
  Rv::SharedPointer<cTableInfoBase> FindTableInfoPtrByContextID(s32 id) const;
  // The installed table's default high scores for the profile: false when
  // no installed entry has the context id.
  bool GetDefaultHighScores(s32 contextId, Rv::DynamicArray<TableInfo::HighScore>& scores) const;

  s32 GetChangeCount() const { return m_ChangeCount; }
  PlatformLib::Event<void()>& ChangedEvent() { return m_Changed; }

 private:
  void Sorted();
  cTableInfoBase& NewEntry();

  Rv::DynamicArray<Rv::SharedPointer<cTableInfoBase>> m_Entries;
  s32 m_Created = 0;
  s32 m_ChangeCount = 0;
  u32 m_Stamp = 0;
  PlatformLib::Event<void()> m_Changed;
  PlatformLib::Event<void()>* m_Subscribed = nullptr;
};

extern cTableInfoHolder gTableInfoHolder;
