#pragma once
// The table state stream: everything of a loaded table that is not an
// engine object, written and read back by the table host (Table::getState,
// Table::loadState). In order:
//   1. per playfield node, in model order: u16 LE mask, bit k (0 ... 11)
//      set when element kMatrixElements[k] of the local matrix is nonzero
//      (|x| > 1e-8), bit 12 when the node is visible; then the set
//      elements as LE floats;
//   2. the physics scene's state;
//   3. u32 BE count of the players moved since their reset, then per
//      player, by ascending time stamp: u32 BE index and its record;
//   4. every lamp and lamp controller's record, in registration order;
//   5. every toy's record;
//   6. the dot-matrix device's state;
//   7. the requested music: u8 length and the sound's registered name
//      (length 0: none);
//   8. (version 3 on) u8 picture-in-picture mode;
//   9. (version 3 on) its camera: u8 length and the node's name;
//  10. (version 5 on) the competition handler's state: from layout 6 on
//      its best beaten target, s64 BE; layout 5 wrote nothing there;
//  11. (the playing table) u8 game running, s64 LE score, s32 LE balls,
//      s32 LE invalidation reason, u8 invalidation notice, u8 reserved.
//
// The reader refuses a stream that ends early, names a player the table
// does not have, shows a toy geometry it does not have, or names a camera
// node the playfield does not have; a refused stream leaves the table as it
// was (its own state is kept in memory and read back).
#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Table {

// Element k of the mask: the 4 x 4 row-major local matrix without its
// fourth column.
inline constexpr s32 kMatrixElements[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
// The newest stream layout.
inline constexpr s32 kTableStateVersion = 6;

// What the stream embeds of the table's neighbours: the dot-matrix
// device's and the competition handler's own records, and the audio
// manager's registered sound names. Each reader reads exactly what its
// writer wrote (a short stream goes to the stream's error handler).
class TableStateParts {
 public:
  virtual ~TableStateParts() = default;
  virtual void saveDotMatrix(Rv::OutputStream&) {}
  virtual void loadDotMatrix(Rv::InputStream&) {}
  virtual void saveCompetition(Rv::OutputStream&) {}
  virtual void loadCompetition(Rv::InputStream&) {}
  // Set while the table reads back a state it wrote itself (a refused
  // stream put back): that state holds every section, whatever the refused
  // stream was read without.
  virtual void setReadingOwnState(bool) {}
  // The registered name of a sound (empty for none), and the sound of a
  // name (-1 for none).
  virtual Rv::PureString soundName(s32) { return Rv::PureString(); }
  virtual s32 findSound(const Rv::PureString&) { return -1; }
};

}  // namespace Table
