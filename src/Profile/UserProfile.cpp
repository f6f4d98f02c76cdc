/*
 * Owns the player's settings and scores as a set of sections, and moves them between memory and
 * one checksummed file image. init creates the load process, process applies its result, and until
 * that has happened no save is made. Requests from write wait for a timer in process, while
 * writeNow and terminate drive the save process themselves. Making an image clears change marks in
 * the sections, so m_ForceWrite carries the need to write across failed or cancelled saves.
 * Refused data puts the defaults back and marks the profile corrupt.
 */
#include "Profile/UserProfile.h"

#include "Profile/ProfileLog.h"
#include "Profile/UserProfileHost.h"

#include "rv/Crc32.h"

#include <cstdio>

Rv::Log log_profile(Rv::log, "profile", 1);

namespace {

// Skips n bytes; data that ends first marks the handler.
void skip(DataBufferIOHandler& h, u32 n) {
  // Compared with what is left instead of adding to the position first, since a large n could wrap
  // the u32 sum.
  if (n > h.Left()) {
    h.SetPosition(h.GetSize());
    h.MarkMalformed();
    return;
  }
  h.SetPosition(h.GetPosition() + n);
}

void changeSavesInFlight(int delta) {
  if (UserProfileHost* host = UserProfileHost::m_Instance) host->ChangeSavesInFlight(delta);
}

}  // namespace

UserProfile userProfile;
PlatformLib::RCOReference<cPinballLoadProfileProcess> gLoadProcess;
PlatformLib::RCOReference<cPinballSaveProfileProcess> gSaveProcess;
UserProfileReader userProfileReaders[4];

// The order here is the order of the sections in the file. The object adds itself too, as the
// section of unsent scores. Defaults come last because setDefaultValues walks the registered
// sections.
UserProfile::UserProfile() {
  addSection(&m_TablesSection);
  addSection(&m_FlagsSection);
  addSection(&m_ArcadeFXSection);
  addSection(&m_SFXSection);
  addSection(&m_3DSection);
  addSection(&m_TableHUDSection);
  addSection(&m_ControlSection);
  addSection(&m_AASection);
  addSection(this);
  setDefaultValues();
}

UserProfile::~UserProfile() = default;

void UserProfile::addSection(UserProfileSection* section) {
  if (m_SectionCount < kMaxSections) m_Sections[m_SectionCount++] = section;
}

UserProfileSection* UserProfile::FindSection(u16 id) const {
  for (int i = 0; i < m_SectionCount; ++i)
    if (m_Sections[i]->GetId() == id) return m_Sections[i];
  return nullptr;
}

void UserProfile::setDefaultValues() {
  for (int i = 0; i < m_SectionCount; ++i) m_Sections[i]->ResetToDefault();
  m_TablesSection.ClearSensitiveData();
  m_TablesSection.SetDefaultLocalHighscores();
}

void UserProfile::init() {
  if (m_Initialised) return;
  m_Initialised = true;
  // m_LoadApplied is not set here: writing stays blocked until applyLoadResult has run.
  gLoadProcess = PlatformLib::RCOReference<cPinballLoadProfileProcess>(cPinballLoadProfileProcess::Create());
  m_ForceWrite = false;
  m_Invalidated = false;
  m_LoadNotice = false;
  m_ScoresNotComparable = false;
  m_Corrupt = false;
}

void UserProfile::applyLoadResult() {
  cPinballLoadProfileProcess& load = *gLoadProcess;
  m_Corrupt = false;
  if (load.HasError()) {
    const int code = load.GetError();
    // Code 2 is the load's refusal of a file. Its code for a missing file, -1, sets no flag, so
    // the defaults simply stay.
    if (code == 2 || code == 3) m_Corrupt = true;
    if (code == 3) m_ScoresNotComparable = true;
    if (code == 5) m_LoadNotice = true;
  }
  if (const PlatformLib::RCOReference<PlatformLib::DataBuffer>& bytes = load.GetResult())
    setValuesFrom(bytes->GetData(), bytes->GetLength());
  // Tested after setValuesFrom because that can set m_Corrupt as well, through refuse.
  if (m_Corrupt) {
    clearSensitiveData();
    // Starts no save by itself; it makes the next write_ go through even when no section reports a
    // change.
    m_ForceWrite = true;
    m_KeepBadFile = true;
  }
  gLoadProcess = nullptr;
  m_LoadApplied = true;
}

void UserProfile::collectSaveResult() {
  if (gSaveProcess->HasError()) {
    // Its values counted as saved when the image was made: the retry must
    // write even if nothing changed since.
    m_WritePending = true;
    m_ForceWrite = true;
    // Only the first of a run of failures is recorded and printed; a successful save arms the
    // message again.
    if (!m_SaveFailing) {
      m_SaveFailing = true;
      m_SaveFailure = gSaveProcess->GetFailure();
      if (m_SaveFailure.length() == 0) m_SaveFailure = Rv::String("the profile could not be saved");
      std::fprintf(stderr, "pinball: progress is not being saved: %.*s\n", int(m_SaveFailure.length()),
                   m_SaveFailure.data());
    }
  } else {
    m_SaveFailing = false;
    m_SaveFailure = Rv::String();
    // Cleared only after a successful save that made the copy, so a failed or cancelled one asks
    // for the copy again.
    if (gSaveProcess->KeepsBadFile()) m_KeepBadFile = false;
  }
  gSaveProcess = nullptr;
  changeSavesInFlight(-1);
}

void UserProfile::cancelSave() {
  // A finished save is collected, not cancelled, so that its error or success still counts.
  if (gSaveProcess->IsFinished()) {
    collectSaveResult();
    return;
  }
  // The image it holds was never written.
  gSaveProcess->Cancel();
  gSaveProcess = nullptr;
  changeSavesInFlight(-1);
  m_ForceWrite = true;
}

void UserProfile::process(float dt) {
  if (gLoadProcess && gLoadProcess->IsFinished()) {
    applyLoadResult();
  } else if (gSaveProcess && gSaveProcess->IsFinished()) {
    collectSaveResult();
  }
  if (UserProfileHost* host = UserProfileHost::m_Instance) {
    for (int i = 0; i < 3; ++i)
      if (host->GetVolume(i) != m_SFXSection.m_Volume[i]) host->SetVolume(i, m_SFXSection.m_Volume[i]);
  }
  // write adds 1.0 to this timer and write_ adds 3.0. A request made right after a save therefore
  // waits until 4.0 of dt has passed, which spaces out the file work.
  m_WriteTimer -= dt;
  if (m_WriteTimer > 0.0f) return;
  m_WriteTimer = 0.0f;
  if (m_WritePending) {
    // Cleared before the call, because write_ sets it again when the request has to be kept.
    m_WritePending = false;
    write_(false);
  }
}

bool UserProfile::write() {
  if (m_Invalidated) return false;
  m_WritePending = true;
  m_WriteTimer += 1.0f;
  return true;
}

bool UserProfile::writeNow() {
  if (m_Invalidated) return false;
  if (!m_LoadApplied) {
    m_WritePending = true;
    return false;
  }
  // The image is made whole even when nothing changed since the last one:
  // the caller asks for the file to hold the values, not for a change.
  m_ForceWrite = true;
  write_(false);
  if (!gSaveProcess) {
    // No image (too large): the request stays.
    m_WritePending = true;
    return false;
  }
  gSaveProcess->ProcessState(0.0);
  // Read before collectSaveResult, which releases gSaveProcess.
  const bool saved = gSaveProcess->IsFinished() && !gSaveProcess->HasError();
  if (gSaveProcess->IsFinished()) collectSaveResult();
  return saved;
}

void UserProfile::forceWrite(bool) { write_(false); }

void UserProfile::write_(bool) {
  if (m_Invalidated) return;
  if (!m_LoadApplied) {
    // The file on disk may hold the player's data: keep the request.
    m_WritePending = true;
    return;
  }
  // A save still under way holds older values. Cancelling it sets m_ForceWrite, so the new image
  // is made even if no section has changed since.
  if (gSaveProcess) cancelSave();
  // Follows cancelSave, which can set the flag when it collects a failed save; the image made
  // below answers that request.
  m_WritePending = false;
  m_WriteTimer += 3.0f;
  bool changed = false;
  for (int i = 0; i < m_SectionCount && !changed; ++i) changed = m_Sections[i]->IsChanged();
  if (!changed && !m_ForceWrite) return;
  PlatformLib::RCOReference<PlatformLib::DataBuffer> image = CreateFileImage();
  if (!image) return;
  gSaveProcess = PlatformLib::RCOReference<cPinballSaveProfileProcess>(
      cPinballSaveProfileProcess::Create(image, true, m_KeepBadFile));
  changeSavesInFlight(+1);
  // Cleared only once a save process holds the image; when no image could be made the force stays
  // for the next attempt.
  m_ForceWrite = false;
}

bool UserProfile::terminate() {
  if (gLoadProcess && gLoadProcess->IsFinished()) applyLoadResult();
  // If the load was never applied, the file on disk is left as it is and there is nothing to
  // report as unsaved.
  if (!m_LoadApplied || m_Invalidated) return true;
  if (gSaveProcess) {
    cancelSave();
    // A save that was cancelled or had failed is turned back into a request, so it is made again
    // below.
    if (m_ForceWrite) m_WritePending = true;
  }
  if (!m_WritePending) return true;
  m_WritePending = false;
  write_(false);
  if (!gSaveProcess) return true;
  gSaveProcess->ProcessState(0.0);
  const bool saved = gSaveProcess->IsFinished() && !gSaveProcess->HasError();
  if (gSaveProcess->IsFinished()) collectSaveResult();
  return saved;
}

PlatformLib::RCOReference<PlatformLib::DataBuffer> UserProfile::CreateFileImage() {
  // Summed in 64 bits so that the limit is tested before the total is narrowed to int. Each
  // section adds 6 bytes for its u16 id and u32 size.
  s64 size = 0;
  for (int i = 0; i < m_SectionCount; ++i) size += s64(m_Sections[i]->GetDataSize()) + 6;
  if (size + 12 > kMaxProfileFileSize) {
    log_profile.write(Rv::logError, "the profile needs %n bytes, more than the %n a profile file may hold",
                      size + 12, kMaxProfileFileSize);
    return nullptr;
  }
  // The 12 bytes are the length, the CRC and the marker. Sections totalling 100 bytes give an
  // image of 112, a length field of 104 and a CRC over those 104 bytes.
  const int total = static_cast<int>(size) + 12;
  PlatformLib::RCOReference<PlatformLib::DataBuffer> image(new PlatformLib::DataBuffer(total));
  unsigned char* bytes = reinterpret_cast<unsigned char*>(image->GetData());
  DataBufferIOHandler body(bytes + 8, total - 8);
  body.se_write<u32>(kSectionedMarker);
  for (int i = 0; i < m_SectionCount; ++i) m_Sections[i]->Save(body);
  // Each section must write exactly what its GetDataSize announced; otherwise the image is dropped
  // before it can reach the disk.
  if (body.HasOverflowed() || body.GetPosition() != u32(total - 8)) {
    log_profile.write(Rv::logError, "a section wrote other than its size");
    return nullptr;
  }
  DataBufferIOHandler head(bytes, 8);
  head.se_write<u32>(static_cast<u32>(total - 8));
  head.se_write<u32>(Rv::crc32(bytes + 8, total - 8));
  return image;
}

// Sections may already have been filled from the bad data, so all go back to defaults. m_Corrupt
// then makes applyLoadResult clear the sensitive data and ask for a copy of the file. Returns
// false so that callers can return it directly.
bool UserProfile::refuse(const char* reason) {
  log_profile.write(Rv::logWarning, "profile.dat refused: %n", reason);
  setDefaultValues();
  m_Corrupt = true;
  return false;
}

bool UserProfile::setValuesFrom(const void* data, int length) {
  if (length <= 0) return refuse("empty");
  if (length > kMaxProfileFileSize) return refuse("above the size limit");
  if (length < 8) return refuse("shorter than its header");
  unsigned char* bytes = const_cast<unsigned char*>(static_cast<const unsigned char*>(data));
  DataBufferIOHandler header(bytes, 8);
  const u32 declared = header.se_read<u32>();
  const u32 crc = header.se_read<u32>();
  // Has to precede the CRC, which would otherwise run past the buffer.
  if (declared > u32(length - 8)) return refuse("its length field runs past the data");
  if (Rv::crc32(bytes + 8, static_cast<int>(declared)) == crc) {
    // Bytes after 8 + L lie outside the CRC: they are not read.
    DataBufferIOHandler h(bytes, static_cast<int>(declared) + 8);
    h.SetPosition(8);
    const u32 marker = h.se_read<u32>();
    if (h.HasReadPastEnd()) return refuse("it ends inside its header");
    // In a file with a header, this slot holds either the section marker or a legacy version
    // number.
    if (marker != kSectionedMarker) {
      LegacyLoad(static_cast<int>(marker), h);
      if (h.HasReadError()) return refuse("the legacy data ends early");
      return true;
    }
    return loadSections(h);
  }
  // A failed checksum can also mean that there is no header and the first u32 is a version. Only
  // small values are taken that way; larger ones count as damage.
  if (declared > kMaxHeaderlessVersion) return refuse("checksum mismatch");
  // A legacy file without the header: its first u32 is the version.
  DataBufferIOHandler h(bytes, length);
  const u32 version = h.se_read<u32>();
  LegacyLoad(static_cast<int>(version), h);
  if (h.HasReadError()) return refuse("the legacy data ends early");
  return true;
}

bool UserProfile::loadSections(DataBufferIOHandler& h) {
  while (h.Left() >= 6) {  // data that ends inside a section header ends the reading
    const u32 at = h.GetPosition();
    const u16 id = h.se_read<u16>();
    const u32 size = h.se_read<u32>();
    if (size > h.Left()) {
      log_profile.write(Rv::logWarning, "section %n of %n bytes runs past the data", s32(id), s64(size));
      return refuse("a section runs past the data");
    }
    if (UserProfileSection* section = FindSection(id)) {
      // The section sees its size field and its body, nothing more.
      DataBufferIOHandler bounded(h.GetData() + at + 2, static_cast<int>(size) + 4);
      // The return value is not used: a section that turns down its version keeps its values, and
      // only a malformed one refuses the file.
      section->Load(bounded);
      if (bounded.IsMalformed()) {
        log_profile.write(Rv::logWarning, "section %n is inconsistent", s32(id));
        return refuse("an inconsistent section");
      }
    }
    // Set from the size field, so unknown ids are stepped over and it does not matter how much the
    // section read.
    h.SetPosition(at + 6 + size);
  }
  return true;
}

// The fields lie in a fixed order without tags, so each value that is not kept must still be read
// or skipped to keep the following ones aligned.
void UserProfile::LegacyLoad(int version, DataBufferIOHandler& h) {
  UserProfileControlSection::sData& control = m_ControlSection.m_Data;
  skip(h, 12);
  h.se_read<u32>();
  for (int i = 0; i < 5; ++i) control.m_Codes[i] = h.se_read<u8>();
  control.m_NudgeSensitivity = h.Read_float();
  skip(h, 1);
  control.m_Codes[5] = h.se_read<u8>();
  control.m_Codes[6] = h.se_read<u8>();
  for (f32& volume : m_SFXSection.m_Volume) volume = h.Read_float();
  skip(h, 1);
  // One word packs several settings: 0x00030014 turns the second switch on, resets the arcade
  // effects with false and puts 3 into the first flags word.
  const u32 options = h.se_read<u32>();
  control.m_SecondSwitch = (options & 0x4) != 0;
  if (options & 0x10) {
    m_ArcadeFXSection.ResetToDefault((options & 0x100) != 0);
  } else {
    m_ArcadeFXSection.DisableArcadeFX();
  }
  m_FlagsSection.m_Flags[0] = options >> 16;
  m_TableHUDSection.m_SafeFrameX = h.se_read<u8>();
  m_TableHUDSection.m_SafeFrameY = h.se_read<u8>();
  m_TableHUDSection.m_Layout = h.se_read<u16>();
  h.se_read<u32>();
  skip(h, 16);
  if (version > 10) {
    // Present only above version 10. The low half is the last tip and the high half the count:
    // 0x0000000500000002 gives tip 2 and count 5.
    const u64 tip = h.se_read<u64>();
    m_AASection.m_Data.m_LastTip = static_cast<u32>(tip);
    m_AASection.m_Data.m_TipCount = static_cast<u32>(tip >> 32);
  }
  m_AASection.m_Data.m_UserID = h.se_read<s64>();
  skip(h, 32);
  for (int t = 0; t < kLegacyTableCount && !h.HasReadError(); ++t) {
    sTableNodeBase& node = *m_TablesSection.GetNode(t);
    node.m_BestScore = h.se_read<s64>();
    h.se_read<s64>();
    node.m_Flags = (h.se_read<u32>() & 0xFFFFu) | sTableNodeBase::kChanged;
    const u32 count = h.se_read<u8>();
    // A table stored without scores keeps the list it already has.
    if (count > 0) node.ClearLocalHighScores();
    for (u32 k = 0; k < count; ++k) {
      const u32 bytes = h.se_read<u8>();
      if (bytes > h.Left()) {
        h.MarkMalformed();
        return;
      }
      sTableLocalHighScoreEntry entry;
      u16 name[3];
      s32 kept = 0;
      // The length is in bytes: 9 bytes are 4 characters, of which the first 3 are kept, and the
      // odd byte is skipped afterwards.
      const u32 characters = bytes / 2;
      for (u32 c = 0; c < characters; ++c) {
        const u16 unit = h.se_read<u16>();
        if (kept < 3) name[kept++] = unit;
      }
      skip(h, bytes - 2 * characters);
      entry.m_Name.set(Rv::PureUcs2(name, kept));
      entry.m_Score = h.se_read<s64>();
      node.AppendLocalHighScore(entry);  // entries after the tenth are dropped
    }
    const u32 length = h.se_read<u32>();
    // Checked before SetStoredData is given a pointer into the buffer with this length.
    if (length > h.Left()) {
      h.MarkMalformed();
      return;
    }
    node.SetStoredData(h.GetData() + h.GetPosition(), length);
    skip(h, length);
  }
}

void UserProfile::invalidate() {
  clearSensitiveData();
  // From here on write, writeNow and write_ return without saving, so the cleared values do not
  // replace the file through a new save.
  m_Invalidated = true;
}

void UserProfile::clearSensitiveData() {
  m_TablesSection.ClearSensitiveData();
  m_AASection.ClearSensitiveData();
  ScoreListHandler::ResetToDefault();
}

bool UserProfile::isCorrupt() {
  const bool corrupt = m_Corrupt;
  // Reading the flag clears it, so a corrupt load is reported to one caller only.
  m_Corrupt = false;
  return corrupt;
}

void UserProfile::ChangeUserID(long long id) {
  if (id == m_AASection.m_Data.m_UserID) return;
  // Scores and other personal data belong to the previous id. The new id is stored after the
  // clearing so that the clearing cannot undo it.
  clearSensitiveData();
  m_AASection.m_Data.m_UserID = id;
}

void UserProfile::AddLocalHighScore(int table, const Rv::PureUcs2& name, long long score) {
  // A table without a node is ignored.
  if (sTableNodeBase* node = m_TablesSection.GetNode(table)) node->AddLocalHighScore(name, score);
}
