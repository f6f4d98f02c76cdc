#pragma once
// DotMatrixMovie: full-display images played at a frame rate, with an
// optional loop.
//
// The movie file (little-endian): uint16 frame count n, then n image
// records (Dotmatrix/DotMatrixImage.h) in playing order, read without an
// outline.
//
// Playback: update advances the position (in frames) by dt x rate. While
// the loop count is not 0 and the position has passed the loop's last
// frame (position >= loopEnd + 1), it wraps back by the loop's length and
// one loop is used up; a negative count loops for ever. A loop whose start
// lies after its end plays as no loop. When the position passes the frame
// count (strictly), the movie stops where it is. Which frame a position
// shows is the business of the movie's users.
//
// The movie is on exactly one of the device's two lists, playing or
// stopped; playing moves it, and so do stopping and the state stream.
#include "Dotmatrix/DmxLists.h"
#include "rv/DynamicArray.h"
#include "rv/Loadable.h"
#include "rv/Types.h"

namespace Rv {
class InputStream;
class OutputStream;
}  // namespace Rv

class DotMatrixImage;

class DotMatrixMovie : public DmxProcessable, public Rv::Loadable {
 public:
  // A stopped movie: it puts itself on the stopped list.
  DotMatrixMovie(DmxProcessDump& playing, DmxProcessDump& stopped, float fps);
  ~DotMatrixMovie() override;

  // Reads a movie file; afterwards the position is 0 and the rate its
  // absolute value. A file cut short fails through the stream's error
  // handler (Rv::LoadError on the load path) and leaves the movie as it
  // was.
  void read(Rv::InputStream& stream);

  using Rv::Loadable::loadableLoad;
  bool loadableLoad(const Rv::PureString& path, Rv::InputStream& stream, Rv::LoadEvents* events) override;
  // Frees the frames.
  void loadableDestroy() override;

  // Starts at the frame with the absolute rate; a stopped movie moves to
  // the playing list.
  void playForward(s32 frame);
  // Moves a playing movie to the stopped list (the position stays).
  void stop();
  void update(float dt) override;
  // Position 0, rate its absolute value.
  void reset();
  void setLoop(s32 start, s32 end, s32 count) {
    m_loopStart = start;
    m_loopEnd = end;
    m_loopCount = count;
  }

  // The movie's record of the device state stream (big-endian): a flags
  // byte (bit 0 playing, bit 1 position not 0, bit 2 rate not 0, bit 3
  // loop count not 0), then the position and the rate as float32 when
  // their bits are set, and loop start, end and count as int32 with bit 3.
  void saveState(Rv::OutputStream& stream) const;
  struct State {
    bool playing = false;
    float position = 0.0f;
    float fps = 0.0f;
    s32 loopStart = 0;
    s32 loopEnd = 0;
    s32 loopCount = 0;
  };
  // Reads one record without applying it; false when the stream ends
  // inside it.
  static bool readState(Rv::InputStream& stream, State& state);
  void applyState(const State& state);
  // readState, then applyState when the record was whole.
  bool loadState(Rv::InputStream& stream);

  bool isPlaying() const { return m_playing; }
  s32 frameCount() const { return m_frames.count(); }
  const DotMatrixImage& frame(s32 i) const { return *m_frames[i]; }

  float m_position = 0.0f;
  float m_fps;
  s32 m_loopStart = 0;
  s32 m_loopEnd = 0;
  s32 m_loopCount = 0;

 private:
  void freeFrames(Rv::DynamicArray<DotMatrixImage*>& frames);

  DmxProcessDump& m_playingList;
  DmxProcessDump& m_stoppedList;
  bool m_playing = false;
  Rv::DynamicArray<DotMatrixImage*> m_frames;
};
