/*
 * Writes a table's state to a stream and reads it back in exactly the same order, so each change
 * to a writer needs the matching change in its reader. Table handles the shared sections, and
 * PlayTable calls it first and then adds the fields of the running game. Loading goes through
 * Table::loadState, which makes stream errors throw, catches the refusal in one place and, when
 * asked, reads back a copy of the state taken beforehand. Readers change the table as they go, so
 * that copy is what undoes a partly read stream.
 */
#include "Table/PlayTable.h"
#include "Table/Table.h"

#include "Physics/PhysicsStateIo.h"
#include "Table/ElementStateIo.h"

#include "rv/ArrayOutputStream.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Joint.h"
#include "rv/scene/Processable.h"
#include "rv/scene/Skeleton.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

#include <cmath>

namespace Table {

namespace {

// Reports bad content the way the throwing stream handler reports a short stream, as a LoadError,
// so one catch in loadState serves both.
[[noreturn]] void refuse(const char* what) {
  throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0), Rv::PureString(what));
}

// The state kept while a stream is read, to be put back should the stream
// be refused: many small values, each copied in place into one buffer.
class KeptState final : public Rv::OutputStream {
 public:
  KeptState() { m_bytes.resize(kStart); }
  void writeSafe(const void* data, s32 count) override {
    if (count <= 0) return;
    // Growth doubles the needed size rather than the present one, so a single large write fits as
    // well: with 16380 bytes used, 8 more need 16388 and the buffer becomes 32776. The bytes
    // already written must survive the resize.
    if (m_used + count > m_bytes.count()) m_bytes.resize(2 * (m_used + count));
    const u8* from = static_cast<const u8*>(data);
    u8* to = m_bytes.items() + m_used;
    for (s32 i = 0; i < count; ++i) to[i] = from[i];
    m_used += count;
  }
  // Also the length of the kept state: the buffer itself is usually larger, so loadState bounds
  // its restoring stream with this.
  s32 position() override { return m_used; }
  const u8* data() const { return m_bytes.items(); }

 private:
  static constexpr s32 kStart = 16384;
  Rv::DynamicArray<u8> m_bytes;
  s32 m_used = 0;
};

void writeName(Rv::OutputStream& out, const Rv::PureString& name) {
  // The length goes out as one byte, so a longer name is cut to its first 255 characters and the
  // count still matches what follows.
  const s32 n = name.length() > 255 ? 255 : name.length();
  StateIo::writeByte(out, u8(n));
  out.writeSafe(name.data(), n);
}

// Low byte first, to match fread_le_u16: 0x1003 is written as 03 10.
void writeU16Le(Rv::OutputStream& out, u16 v) {
  const u8 bytes[2] = {u8(v), u8(v >> 8)};
  out.writeSafe(bytes, 2);
}

// The low half goes first, as fread_le_s64 expects. The casts to u64 keep the bit pattern of a
// negative value, so -1 becomes two words of 0xFFFFFFFF.
void writeS64Le(Rv::OutputStream& out, s64 v) {
  Physics::StateIo::writeU32(out, u32(u64(v)));
  Physics::StateIo::writeU32(out, u32(u64(v) >> 32));
}

}  // namespace

bool Table::wouldRenderPip(bool stereo, bool offscreenBuffer) {
  if (stereo) return false;
  return m_pipMode == 1 && m_pipCamera && (gameType == 0 || gameType > 1) && offscreenBuffer && pipMode() != 0;
}

// An unknown name changes neither the camera nor the mode; readState turns that false into a
// refusal.
bool Table::setPipCamera(const Rv::PureString& name) {
  Rv::Fp::Space* node = m_playfield.findSpaceByName(name);
  if (!node) return false;
  m_pipCamera = node;
  m_pipMode = 1;
  return true;
}

void Table::saveState(Rv::OutputStream& out) {
  // 1. The playfield nodes.
  for (Rv::Fp::Space* node : m_playfield.spaces()) {
    const Rv::Matrix_float* local = node->localMatrix();
    // A visible node with an identity matrix sets bits 0, 4 and 8 (elements 0, 5 and 10) and bit
    // 12, giving 0x1111 followed by three floats. A node without a local matrix sets no element
    // bit, which also keeps the second loop from reading through the null pointer.
    u16 mask = node->isVisible() ? u16(1u << 12) : u16(0);
    if (local) {
      for (s32 k = 0; k < 12; ++k) {
        if (std::fabs(local->m[kMatrixElements[k]]) > 1e-8f) mask |= u16(1u << k);
      }
    }
    writeU16Le(out, mask);
    for (s32 k = 0; k < 12; ++k) {
      if (mask & (1u << k)) Physics::StateIo::writeFloat(out, local->m[kMatrixElements[k]]);
    }
  }
  // 2. The physics.
  m_scene.saveState(out);
  // 3. The players moved since their reset, by ascending time stamp.
  Rv::DynamicArray<s32> order;
  // A negative time stamp marks a player not moved since its reset; it is left out, because the
  // reader resets every player before it applies the records. The index written is the place in
  // m_players, so the order of registration must be the same when the state is read.
  order.reserve(m_players.count());
  for (s32 i = 0; i < m_players.count(); ++i) {
    if (m_players[i].player->timeStamp() >= 0) order.add(i);
  }
  for (s32 i = 0; i < order.count(); ++i) {
    for (s32 j = i + 1; j < order.count(); ++j) {
      if (m_players[order[j]].player->timeStamp() < m_players[order[i]].player->timeStamp()) {
        const s32 t = order[i];
        order[i] = order[j];
        order[j] = t;
      }
    }
  }
  StateIo::writeBeU32(out, u32(order.count()));
  for (s32 i : order) {
    StateIo::writeBeU32(out, u32(i));
    m_players[i].player->saveState(out);
  }
  // 4 and 5. Lamps and toys.
  for (Processable* lamp : m_lamps) lamp->saveState(out);
  for (Toy* toy : m_toys) toy->saveState(out);
  // 6. The dot-matrix device.
  m_stateParts->saveDotMatrix(out);
  // 7. The requested music.
  writeName(out, m_music >= 0 ? m_stateParts->soundName(m_music) : Rv::PureString());
  // 8 and 9. The picture-in-picture view.
  StateIo::writeByte(out, m_pipMode);
  writeName(out, m_pipCamera ? Rv::PureString(m_pipCamera->name()) : Rv::PureString());
  // 10. The competition.
  m_stateParts->saveCompetition(out);
}

void Table::readState(Rv::InputStream& in, s32 version) {
  for (Rv::Fp::Processable* p : m_playfield.processables()) p->reset();
  for (Rv::Fp::Model* model : m_ballModels) {
    for (Rv::Fp::Processable* p : model->processables()) p->reset();
  }
  for (Rv::Fp::Space* node : m_playfield.spaces()) {
    const u16 mask = in.fread_le_u16();
    Rv::Matrix_float m;
    // An element missing from the mask means zero, so the matrix starts cleared, not as identity.
    // The fourth column is not in the stream and is always 0, 0, 0, 1.
    for (s32 k = 0; k < 16; ++k) m.m[k] = 0.0f;
    m.m[15] = 1.0f;
    for (s32 k = 0; k < 12; ++k) {
      if (mask & (1u << k)) m.m[kMatrixElements[k]] = in.fread_le_float();
    }
    // The node kinds from the nodes' own type records (no run-time type
    // search per node).
    if (node->isKindOf<Rv::Fp::Joint>()) {
      // A joint's pose belongs to its skeleton, so joints are tested for before transformables. A
      // node of neither kind has still had its elements read above, which keeps the stream in
      // step.
      auto* joint = static_cast<Rv::Fp::Joint*>(node);
      if (joint->skeleton()) joint->skeleton()->animatableSet(4 * joint->jointIndex(), m);
    } else if (node->isKindOf<Rv::Fp::Transformable>()) {
      static_cast<Rv::Fp::Transformable*>(node)->setMatrix(m);
    }
    node->setVisible((mask & (1u << 12)) != 0);
  }
  // The bodies follow the poses just read (a refused stream may have
  // moved them), then the physics reads its own state.
  m_scene.updateRigidBodiesAccordingToTransformables();
  m_scene.loadState(in);
  // The physics places each body's node as it reads the body, with the
  // table offset it had before; placed again with the offset just read.
  for (Physics::RigidBodyBase* body : m_rigidBodies) {
    body->m_motionFlags |= Physics::RigidBodyBase::kNodeNeedsUpdate;
    body->actualize();
  }
  const u32 n = in.fread_be_u32();
  for (AnimationPlayerNode& node : m_players) node.player->reset();
  m_playerStamps = 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 index = in.fread_be_u32();
    // The unsigned comparison also catches an index too large for s32 before the cast below.
    if (index >= u32(m_players.count())) refuse("table state: no such animation player");
    m_players[s32(index)].player->loadState(in);
  }
  for (Processable* lamp : m_lamps) lamp->loadState(in);
  for (Toy* toy : m_toys) toy->loadState(in);
  m_stateParts->loadDotMatrix(in);
  Rv::String name;
  in.fread_1l(name);
  if (!name.isEmpty()) {
    // A sound name that is not registered leaves the music as it is, whereas an unknown camera
    // name below refuses the stream.
    const s32 sound = m_stateParts->findSound(name);
    if (sound >= 0) changeMusic(sound);
  }
  if (version >= 3) {
    m_pipMode = in.fread_u8();
    in.fread_1l(name);
    if (!name.isEmpty() && !setPipCamera(name)) refuse("table state: no such picture-in-picture camera");
  }
  if (version >= 5) m_stateParts->loadCompetition(in);
}

// Returns true when the whole stream was read. On a refusal with kPutBack the earlier state is
// read back; with any other value the table keeps whatever was read before the refusal. The
// caller's error handler is put back on both ways out.
bool Table::loadState(Rv::InputStream& in, s32 version, s64 length, Refused refused) {
  // The present state, read back when the stream is refused.
  const bool putBack = refused == Refused::kPutBack;
  KeptState kept;
  if (putBack) getState(kept);
  // What an empty name in the stream leaves as it is.
  Rv::Fp::Space* const camera = m_pipCamera;
  // The kept state writes "no music" and "no camera" as empty names, and readState skips those.
  // Without these copies, music or a camera set by the refused stream would stay.
  const s32 music = m_music;
  const u32 musicFrame = m_musicFrame;
  Rv::InputStreamErrorHandler* const handler = in.errorHandler();
  in.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    readState(in, version);
    // The length is compared with the stream's position, so it counts from where that position is
    // zero. A negative length skips the check.
    if (length >= 0 && in.position() != length) refuse("table state: more bytes than the state");
  } catch (const Rv::LoadError& error) {
    in.setErrorHandler(handler);
    log_table.write(Rv::logWarning, "table state refused: %n", error.what());
    if (!putBack) return false;
    Rv::MemoryInputStream restore(kept.data(), kept.position());
    restore.setErrorHandler(&Rv::throwingErrorHandler);
    m_stateParts->setReadingOwnState(true);
    try {
      // The copy was written just now in the newest layout, so it is read with that version and
      // not with the refused stream's.
      readState(restore, kTableStateVersion);
    } catch (const Rv::LoadError&) {
      log_table.write(Rv::logError, "table state could not be restored");
    }
    m_stateParts->setReadingOwnState(false);
    m_pipCamera = camera;
    m_music = music;
    m_musicFrame = musicFrame;
    return false;
  }
  in.setErrorHandler(handler);
  return true;
}

// --- The playing table's fields.

void PlayTable::saveState(Rv::OutputStream& out) {
  Table::saveState(out);
  StateIo::writeByte(out, m_gameRunning ? 1 : 0);
  writeS64Le(out, m_score);
  Physics::StateIo::writeS32(out, m_balls);
  Physics::StateIo::writeS32(out, m_invalidReason);
  StateIo::writeByte(out, m_invalidNotice ? 1 : 0);
  StateIo::writeByte(out, 0);
}

// The fields are read into locals and assigned only once the last byte is in, so a stream that
// ends among them throws before any of them changes. The countdown starts last, with the new
// values in place.
void PlayTable::readState(Rv::InputStream& in, s32 version) {
  Table::readState(in, version);
  const u8 running = in.fread_u8();
  const s64 score = in.fread_le_s64();
  const s32 balls = in.fread_le_s32();
  const s32 reason = in.fread_le_s32();
  const u8 notice = in.fread_u8();
  in.fread_u8();  // reserved
  m_gameRunning = running ? 1 : 0;
  m_score = score;
  m_balls = balls;
  m_invalidReason = reason;
  m_invalidNotice = notice ? 1 : 0;
  startCountdown();
}

}  // namespace Table
