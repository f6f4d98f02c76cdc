/*
 * Merges installed tables and preview records into one sorted menu list, matching the two by
 * context id. Init fills the list from tableInfo and then attaches the previews, Update takes up a
 * changed tableInfo, and OnPTSStampEvent detaches and reattaches the previews. All three end in
 * Sorted, which reorders the list and raises the changed event. An entry's state decides whether
 * its getters read the copied table or the preview, so the AddDataSource and Invalidate methods
 * must keep state, icons and sort key in step.
 */
#include "Game/TableInfoHolder.h"

#include "Game/GameConfig.h"
#include "Game/Services.h"
#include "Game/StringTable.h"

cTableInfoHolder gTableInfoHolder;

namespace {

const f32 kWhite[3] = {1, 1, 1};
const u16 kNoUnits[1] = {0};

// Keeps the low byte, so the "no group" value -1 becomes 255, which is kNoGroup.
u8 groupOf(s32 value) { return u8(value & 0xFF); }

Rv::PureUcs2 emptyText() {
  return StringTable::sInstance ? Rv::PureUcs2(StringTable::sInstance->emptyText()) : Rv::PureUcs2(kNoUnits, 0);
}

Rv::PureUcs2 keyText(const Rv::String& key) {
  return StringTable::sInstance ? StringTable::sInstance->getData(key) : Rv::PureUcs2(kNoUnits, 0);
}

}  // namespace

// --- cTableInfoBase

s32 cTableInfoBase::GUIFunctor::compare(const Rv::SharedPointer<cTableInfoBase>& a,
                                        const Rv::SharedPointer<cTableInfoBase>& b) {
  // Widened to 64 bits so that adding 128 cannot overflow. With key 5 on both, the installed entry
  // compares as 5 and the other as 133; an installed key of 200 still sorts behind that preview.
  const s64 ka = s64(a->m_SortKey) + (a->IsInstalled() ? 0 : 128);
  const s64 kb = s64(b->m_SortKey) + (b->IsInstalled() ? 0 : 128);
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

void cTableInfoBase::AddDataSource(const TableInfo& table) {
  m_Table = table;
  m_ContextID = table.contextId;
  m_Group = groupOf(table.group);
  m_GuiGroup = groupOf(table.guiGroup);
  m_AllTimeLBID = table.leaderboardAllTime;
  m_WeeklyLBID = -1;
  m_MultiLBID = -1;
  m_State = kStateInstalled;
  m_Icon = table.icon;
  m_Icon2 = table.icon;
  // An attached preview has already set the sort key and keeps precedence; without one, a guiIndex
  // of -1 falls back to the context id.
  if (!m_Preview) m_SortKey = table.guiIndex != -1 ? table.guiIndex : table.contextId;
}

void cTableInfoBase::AddDataSource(cPreviewTableInfo* preview) {
  InvalidatePreviewSource();
  if (!preview) return;
  m_Preview = preview;
  m_SortKey = preview->m_GUIIndex;
  // An installed entry takes just the preview pointer and its sort key; ids, groups and icons stay
  // those of the table.
  if (IsInstalled()) return;
  m_State = preview->m_ComingSoon ? kStatePreview : kStateNone;
  m_ContextID = preview->m_ContextID;
  m_Group = groupOf(preview->m_GroupID);
  m_GuiGroup = groupOf(preview->m_GuiGroup);
  m_AllTimeLBID = preview->m_AllTimeLBID;
  m_MultiLBID = preview->m_MultiLBID;
  m_WeeklyLBID = -1;
  m_Icon = preview->m_IconTexture;
  // Without an icon the entry becomes invisible, even if the preview is marked as coming soon.
  if (!m_Icon) m_State = kStateNone;
  if (preview->m_IconTextureUnlocked) m_Icon2 = preview->m_IconTextureUnlocked;
}

// Drops the pointer without reading the record behind it. An entry that is not installed is hidden
// but keeps its context id, so a later merge finds and reuses it.
void cTableInfoBase::InvalidatePreviewSource() {
  if (!m_Preview) return;
  m_Preview = nullptr;
  if (!IsInstalled()) {
    m_State = kStateNone;
    m_Icon.reset();
    m_Icon2.reset();
  } else {
    m_SortKey = m_Table.guiIndex;
  }
}

// Falls back to the preview if there is one, otherwise hides the entry. m_Table is left as it was,
// and the state keeps most getters from reading it.
void cTableInfoBase::InvalidateTableInfoSource() {
  if (!IsInstalled()) return;
  m_Icon.reset();
  m_Icon2.reset();
  if (!m_Preview) {
    m_State = kStateNone;
    return;
  }
  m_State = m_Preview->m_ComingSoon ? kStatePreview : kStateNone;
  m_Group = groupOf(m_Preview->m_GroupID);
  m_GuiGroup = groupOf(m_Preview->m_GuiGroup);
  m_Icon = m_Preview->m_IconTexture;
  m_Icon2 = m_Preview->m_IconTextureUnlocked;
  m_SortKey = m_Preview->m_GUIIndex;
}

s32 cTableInfoBase::GetRequiredAppVersion() const {
  if (IsInstalled()) return m_Table.appVersion;
  if (m_Preview) return m_Preview->m_RequiredAppVersion;
  // With neither source the requirement is the largest s32, not a low number that would look
  // satisfied.
  return 0x7FFFFFFF;
}

bool cTableInfoBase::IsUpdateAvailable() const {
  return IsInstalled() && m_Preview && m_Table.version < m_Preview->m_UpdatetoVersion;
}

// The scan counts this entry too once it is in the holder, hence more than 1. Hidden entries count
// as well.
bool cTableInfoBase::IsRealGroup() const {
  if (m_Group == kNoGroup) return false;
  s32 n = 0;
  for (s32 i = 0; i < gTableInfoHolder.GetCount(); ++i) {
    if (gTableInfoHolder.GetTableInfo(i)->m_Group == m_Group) ++n;
  }
  return n > 1;
}

Rv::PureUcs2 cTableInfoBase::GetName() const {
  if (IsInstalled()) return m_Table.name;
  if (m_State == kStatePreview && m_Preview) return keyText(m_Preview->m_NameKey);
  return emptyText();
}

Rv::PureUcs2 cTableInfoBase::GetDescription() const {
  if (IsInstalled()) return m_Table.description;
  if (m_State == kStatePreview && m_Preview) return keyText(m_Preview->m_DescriptionKey);
  return emptyText();
}

Rv::PureString cTableInfoBase::GetPackageName() const {
  return m_Preview ? Rv::PureString(m_Preview->m_PackageName) : Rv::PureString("");
}

Rv::PureString cTableInfoBase::GetPackageDescription() const {
  return m_Preview ? Rv::PureString(m_Preview->m_PackageDesc) : Rv::PureString("");
}

// Counting stops at the first -1: ids 7, 9, -1, 4 give 2, although GetAchivementId(3) still
// returns 4.
s32 cTableInfoBase::GetAchivementNum() const {
  if (!IsInstalled()) return 0;
  s32 n = 0;
  while (n < TableInfo::kAchievements && m_Table.systemAchievements[n] != -1) ++n;
  return n;
}

s32 cTableInfoBase::GetAchivementId(s32 i) const {
  if (!IsInstalled() || i < 0 || i >= TableInfo::kAchievements) return -1;
  return m_Table.systemAchievements[i];
}

Rv::PureString cTableInfoBase::GetDataPath() const {
  return IsInstalled() ? Rv::PureString(m_Table.basePath) : Rv::PureString("");
}

Rv::PureString cTableInfoBase::GetShortName() const {
  return IsInstalled() ? Rv::PureString(m_Table.shortName) : Rv::PureString("");
}

// A hidden entry answers from m_Table: white if it never had a table, otherwise the colour of the
// table last installed.
const f32* cTableInfoBase::GetSkinColor1() const {
  if (m_State == kStateNone || IsInstalled()) return m_Table.skinColor1;
  if (m_State == kStatePreview && m_Preview) return m_Preview->m_SkinColor1;
  return kWhite;
}

const f32* cTableInfoBase::GetSkinColor2() const {
  if (m_State == kStateNone || IsInstalled()) return m_Table.skinColor2;
  if (m_State == kStatePreview && m_Preview) return m_Preview->m_SkinColor2;
  return kWhite;
}

Rv::PureString cTableInfoBase::GetSkinPath() const {
  if (m_State == kStateNone || IsInstalled()) return m_Table.skinPath;
  if (m_State == kStatePreview && m_Preview) return m_Preview->m_SkinPath;
  return Rv::PureString("");
}

Rv::PureString cTableInfoBase::GetFeatures() const {
  return m_Preview ? Rv::PureString(m_Preview->m_FeaturesKey) : Rv::PureString("");
}

Rv::PureString cTableInfoBase::GetTrailer() const {
  return m_Preview ? Rv::PureString(m_Preview->m_TrailerURL) : Rv::PureString("");
}

// --- cTableInfoHolder

cTableInfoBase& cTableInfoHolder::NewEntry() {
  ++m_Created;
  // The list holds pointers, so the returned reference stays good when the list grows or is
  // sorted.
  return *m_Entries.add(Rv::SharedPointer<cTableInfoBase>(new cTableInfoBase()));
}

void cTableInfoHolder::Clear() {
  // The event belongs to the online services: only the one still installed
  // is asked (an earlier one may be gone).
  if (m_Subscribed && m_Subscribed == Game::services.online->dataPackageChanged())
    m_Subscribed->UnregisterEventHandler(this);
  m_Subscribed = nullptr;
  m_Entries.removeAll();
  m_Created = 0;
  m_ChangeCount = 0;
  m_Stamp = 0;
}

void cTableInfoHolder::Init() {
  Clear();
  if (PlatformLib::Event<void()>* changed = Game::services.online->dataPackageChanged()) {
    // Unregistering first keeps the holder from being registered twice on the same event.
    changed->UnregisterEventHandler(this);
    changed->RegisterEventHandler<cTableInfoHolder, &cTableInfoHolder::OnPTSStampEvent>(this);
    m_Subscribed = changed;
  }
  // Tables go in before the previews, so that the merge below finds them by context id and
  // attaches to them instead of adding second entries.
  for (const TableInfo& table : tableInfo) NewEntry().AddDataSource(table);
  m_Stamp = tableInfoStamp;
  Game::services.online->setDefaultLocalHighScores();
  OnPTSStampEvent();
}

// Sorting moves entries, so an index from FindTableInfoByContextID holds only until the next call.
// The count rises before the event, so handlers already see the new value.
void cTableInfoHolder::Sorted() {
  if (m_Entries.count() > 1) m_Entries.quickSort(0, m_Entries.count() - 1, &cTableInfoBase::GUIFunctor::compare);
  ++m_ChangeCount;
  m_Changed.Trigger();
}

void cTableInfoHolder::Update() {
  if (m_Stamp == tableInfoStamp) return;
  // Stored before the work, so a ValidateTables call from a changed handler still leads to another
  // rebuild at the next Update.
  m_Stamp = tableInfoStamp;
  for (const TableInfo& table : tableInfo) {
    const s32 i = FindTableInfoByContextID(table.contextId);
    if (i >= 0) {
      m_Entries[i]->AddDataSource(table);
    } else {
      NewEntry().AddDataSource(table);
    }
  }
  for (Rv::SharedPointer<cTableInfoBase>& entry : m_Entries) {
    // This is the global search in tableInfo, not the member of nearly the same name. If the list
    // held 1 and 2 and tableInfo now holds 2 and 3, then 2 is refreshed, 3 added, and 1 loses its
    // table here.
    if (entry->IsInstalled() && findTableInfoByContextId(entry->m_ContextID) < 0) entry->InvalidateTableInfoSource();
  }
  Game::services.online->setDefaultLocalHighScores();
  Sorted();
}

void cTableInfoHolder::OnPTSStampEvent() {
  // Every entry lets go of its old record first, so a preview that is no longer offered does not
  // linger as a raw pointer.
  for (Rv::SharedPointer<cTableInfoBase>& entry : m_Entries) entry->InvalidatePreviewSource();
  auto merge = [this](cPreviewTableInfo* preview) {
    if (!preview) return;
    const s32 i = FindTableInfoByContextID(preview->m_ContextID);
    if (i >= 0) {
      m_Entries[i]->AddDataSource(preview);
    } else {
      NewEntry().AddDataSource(preview);
    }
  };
  for (cPreviewTableInfo* preview : gGameConfig.m_PreviewTables) merge(preview);
  const s32 n = Game::services.online->dataPackagePreviewCount();
  // Merged after the configured previews, so for the same context id the data package's record
  // replaces the configured one.
  for (s32 i = 0; i < n; ++i) merge(Game::services.online->dataPackagePreview(i));
  Sorted();
}

s32 cTableInfoHolder::FindTableInfoByContextID(s32 id) const {
  for (s32 i = 0; i < m_Entries.count(); ++i) {
    if (m_Entries[i]->m_ContextID == id) return i;
  }
  return -1;
}

Rv::SharedPointer<cTableInfoBase> cTableInfoHolder::FindTableInfoPtrByContextID(s32 id) const {
  const s32 i = FindTableInfoByContextID(id);
  return i >= 0 ? m_Entries[i] : Rv::SharedPointer<cTableInfoBase>();
}

// The output list is emptied even when the result is false. An installed table without default
// scores gives true and an empty list.
bool cTableInfoHolder::GetDefaultHighScores(s32 contextId, Rv::DynamicArray<TableInfo::HighScore>& scores) const {
  scores.removeAll();
  const Rv::SharedPointer<cTableInfoBase> entry = FindTableInfoPtrByContextID(contextId);
  if (!entry || !entry->IsInstalled()) return false;
  for (s32 i = 0; i < entry->GetDefaultHighScoreCount(); ++i) scores.add(entry->GetDefaultHighScore(i));
  return true;
}
