#pragma once
// Playfield toys' displays: the table host's toy renderer (`Rozir`) as
// the toy objects (`RozirManager`, "Rozir") drive it, and the table that
// makes one. A renderer holds geometries (each a set of model nodes named
// "<name>_00", "<name>_01", ..., one per foreground part, with background
// and foreground flip-book frames), shows one geometry or none and plays
// parts of the visible one. Reached like TableServices:
// ToyHostServices::Of(engine) is null for an engine that is not a table.
#include "rv/PureString.h"
#include "rv/Types.h"

class ToyRenderer {
 public:
  virtual ~ToyRenderer() = default;
  // Appends a geometry of that many parts, background and foreground
  // frame rates (frames per second; a background rate of 0 holds the
  // background still) and loop flag; answers its index (0, 1, ... in order
  // of addition).
  virtual s32 addGeometry(const Rv::PureString& name, s32 parts, f32 backgroundFps, f32 foregroundFps,
                          bool looped) = 0;
  // A frame file of the last geometry added, loaded with the table's
  // textures (the table's path is put in front of it).
  virtual void addBackground(const Rv::PureString& file) = 0;
  virtual void addForeground(const Rv::PureString& file) = 0;
  // Hides the visible geometry's nodes and shows those of g (-1: none).
  virtual void setVisibleGeometry(s32 geometry) = 0;
  // Starts that part of the visible geometry from where it stands; nothing
  // without a visible geometry.
  virtual void play(s32 part) = 0;
  // Every part of every geometry stopped at its start, no geometry
  // visible; or every part of geometry g stopped at its start.
  virtual void reset() = 0;
  virtual void reset(s32 geometry) = 0;
  // True when the host has read the renderer's own record from a saved
  // table state since the renderer was last reset: it then already shows
  // what was saved, parts at their saved frames.
  virtual bool holdsLoadedState() const = 0;
};
