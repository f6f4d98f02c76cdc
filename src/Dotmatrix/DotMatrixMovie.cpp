/*
 * Loads a movie's frames, advances its position with time and saves or restores its playback
 * state. m_playing tells which of the two device lists holds the movie, so the flag and the list
 * membership have to change together. update moves the position, applies the loop and then checks
 * for the end, in that order, so a loop can pull the position back before the movie would stop.
 * State records are read in full before they are applied, so a short one changes nothing.
 */
#include "Dotmatrix/DotMatrixMovie.h"

#include "Dotmatrix/DotMatrixImage.h"
#include "rv/ByteOrder.h"
#include "rv/InputStream.h"
#include "rv/OutputStream.h"

#include <climits>
#include <cmath>
#include <cstring>

DotMatrixMovie::DotMatrixMovie(DmxProcessDump& playing, DmxProcessDump& stopped, float fps)
    : m_fps(fps), m_playingList(playing), m_stoppedList(stopped) {
  m_stoppedList.addNode(this);
}

DotMatrixMovie::~DotMatrixMovie() { freeFrames(m_frames); }

// The movie owns its image objects, which read puts on no device list; the dots they point to
// belong to the repository and are not freed here.
void DotMatrixMovie::freeFrames(Rv::DynamicArray<DotMatrixImage*>& frames) {
  for (DotMatrixImage* image : frames) delete image;
  frames.removeAll();
}

namespace {

// Frames read so far; they go again when the read unwinds.
struct FrameBlock {
  ~FrameBlock() {
    for (DotMatrixImage* image : frames) delete image;
  }
  Rv::DynamicArray<DotMatrixImage*> frames;
};

}  // namespace

void DotMatrixMovie::read(Rv::InputStream& stream) {
  const s32 n = stream.fread_le_u16();
  FrameBlock block;
  for (s32 i = 0; i < n; ++i) {
    // The image is in the block before it is read, so a failing read deletes it together with the
    // earlier frames.
    block.frames.add(new DotMatrixImage(-1));
    block.frames[i]->read(stream);
  }
  freeFrames(m_frames);
  m_frames = static_cast<Rv::DynamicArray<DotMatrixImage*>&&>(block.frames);
  // The block must list nothing when it goes out of scope, or its destructor would delete the
  // frames the movie has just taken over.
  block.frames.removeAll();
  reset();
}

bool DotMatrixMovie::loadableLoad(const Rv::PureString&, Rv::InputStream& stream, Rv::LoadEvents*) {
  read(stream);
  return true;
}

void DotMatrixMovie::loadableDestroy() { freeFrames(m_frames); }

// The frame is not checked against the frame count: frame 20 of a 10-frame movie stops at the next
// update unless a loop brings it back. A movie already playing only gets its new position and
// rate, since it is on the playing list already.
void DotMatrixMovie::playForward(s32 frame) {
  m_position = float(frame);
  m_fps = std::fabs(m_fps);
  if (!m_playing) {
    m_stoppedList.remNode(this);
    m_playingList.addNode(this);
    m_playing = true;
  }
}

void DotMatrixMovie::stop() {
  if (!m_playing) return;
  m_playingList.remNode(this);
  m_stoppedList.addNode(this);
  m_playing = false;
}

void DotMatrixMovie::update(float dt) {
  // The rate counts with its sign, so a negative one, which applyState can set, moves the position
  // backwards.
  m_position += dt * m_fps;
  // The loop, when it has one frame at least. The wraps are counted rather
  // than stepped, so that a huge step cannot keep the loop turning.
  if (m_loopCount != 0 && m_loopStart <= m_loopEnd) {
    const double end = double(m_loopEnd) + 1.0;
    const double span = end - double(m_loopStart);
    const double past = double(m_position) - end;
    if (past >= 0.0) {
      // Loop 2 to 5 has end 6 and span 4. At position 15, past is 9, which makes 3 wraps and a new
      // position of 2 + 1 = 3.
      const double wraps = std::floor(past / span) + 1.0;
      // An endless loop's count drops by one per wrapping update, however many wraps the step
      // held.
      if (m_loopCount < 0) {
        m_position = float(double(m_loopStart) + std::fmod(past, span));
        // The count only has to stay negative.
        if (m_loopCount != INT_MIN) --m_loopCount;
      } else if (wraps <= double(m_loopCount)) {
        m_position = float(double(m_loopStart) + std::fmod(past, span));
        m_loopCount -= s32(wraps);
      } else {
        // Fewer loops are left than the step needs: in the example above with a count of 2, the
        // position becomes 15 - 8 = 7 and playback goes on past the loop.
        m_position = float(double(m_position) - double(m_loopCount) * span);
        m_loopCount = 0;
      }
    }
  }
  if (m_position > float(m_frames.count()) && m_playing) stop();
}

void DotMatrixMovie::reset() {
  m_position = 0.0f;
  m_fps = std::fabs(m_fps);
}

namespace {

void putBe32(Rv::OutputStream& stream, u32 value) {
  const u8 bytes[4] = {u8(value >> 24), u8(value >> 16), u8(value >> 8), u8(value)};
  stream.writeSafe(bytes, 4);
}

u32 floatBits(float f) {
  u32 bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

bool getBe32(Rv::InputStream& stream, u32& value) {
  u8 bytes[4];
  if (stream.read(bytes, 4) != 4) return false;
  value = (u32(bytes[0]) << 24) | (u32(bytes[1]) << 16) | (u32(bytes[2]) << 8) | u32(bytes[3]);
  return true;
}

}  // namespace

// Zero values are left out, and readState gives them back as 0. Playing at position 2.5 and rate
// 30 without a loop gives flags 7 and 9 bytes in all. Loop start and end are not kept when the
// count is 0.
void DotMatrixMovie::saveState(Rv::OutputStream& stream) const {
  u8 flags = 0;
  if (m_playing) flags |= 1;
  if (m_position != 0.0f) flags |= 2;
  if (m_fps != 0.0f) flags |= 4;
  if (m_loopCount != 0) flags |= 8;
  stream.writeSafe(&flags, 1);
  if (flags & 2) putBe32(stream, floatBits(m_position));
  if (flags & 4) putBe32(stream, floatBits(m_fps));
  if (flags & 8) {
    putBe32(stream, u32(m_loopStart));
    putBe32(stream, u32(m_loopEnd));
    putBe32(stream, u32(m_loopCount));
  }
}

// When this returns false, the state may be partly filled and should not be applied.
bool DotMatrixMovie::readState(Rv::InputStream& stream, State& state) {
  u8 flags = 0;
  if (stream.read(&flags, 1) != 1) return false;
  state = State();
  state.playing = (flags & 1) != 0;
  u32 word = 0;
  if (flags & 2) {
    if (!getBe32(stream, word)) return false;
    std::memcpy(&state.position, &word, 4);
  }
  if (flags & 4) {
    if (!getBe32(stream, word)) return false;
    std::memcpy(&state.fps, &word, 4);
  }
  if (flags & 8) {
    u32 start = 0, end = 0, count = 0;
    if (!getBe32(stream, start) || !getBe32(stream, end) || !getBe32(stream, count)) return false;
    state.loopStart = s32(start);
    state.loopEnd = s32(end);
    state.loopCount = s32(count);
  }
  return true;
}

void DotMatrixMovie::applyState(const State& state) {
  m_position = state.position;
  m_fps = state.fps;
  m_loopStart = state.loopStart;
  m_loopEnd = state.loopEnd;
  m_loopCount = state.loopCount;
  // The lists are touched only when the playing flag changes, so the movie is never added to a
  // list it is already on.
  if (state.playing && !m_playing) {
    m_stoppedList.remNode(this);
    m_playingList.addNode(this);
    m_playing = true;
  } else if (!state.playing && m_playing) {
    stop();
  }
}

bool DotMatrixMovie::loadState(Rv::InputStream& stream) {
  State state;
  if (!readState(stream, state)) return false;
  applyState(state);
  return true;
}
