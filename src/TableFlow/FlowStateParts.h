#pragma once
// FlowStateParts: what the table state stream embeds of a table's
// neighbours in the game: the dot-matrix device's movie states, the audio
// manager's names of the requested music and the friend competitions'
// best beaten target. One per table, made with its device.
//
// A stream written before the display's state went into it is read with
// the display left as the table's reset made it (setDisplayStored(false)
// for that one read). A display record that does not fit the table's
// movies refuses the stream. A stream written before the competitions'
// record went into it (setCompetitionStored(false)) leaves the beaten
// target at 0.
#include "Table/TableState.h"

#include "rv/Types.h"

class CompetitionHandler;
class DotMatrixDevice;

namespace TableFlow {

class FlowStateParts final : public Table::TableStateParts {
 public:
  // device: not owned (null: the table has no display).
  void setDevice(DotMatrixDevice* device) { m_device = device; }
  void setDisplayStored(bool stored) { m_displayStored = stored; }
  bool displayStored() const { return m_displayStored; }
  // handler: not owned (null: none).
  void setCompetitions(CompetitionHandler* handler) { m_competitions = handler; }
  void setCompetitionStored(bool stored) { m_competitionStored = stored; }
  // The table's own state, read back when a stream is refused, holds both
  // records whatever the refused stream held.
  void setReadingOwnState(bool own) override { m_readingOwn = own; }

  void saveDotMatrix(Rv::OutputStream& out) override;
  void loadDotMatrix(Rv::InputStream& in) override;
  void saveCompetition(Rv::OutputStream& out) override;
  void loadCompetition(Rv::InputStream& in) override;
  // The name the sound was registered under in the audio manager (its full
  // path), and the sound of such a name.
  Rv::PureString soundName(s32 sound) override;
  s32 findSound(const Rv::PureString& name) override;

 private:
  DotMatrixDevice* m_device = nullptr;
  bool m_displayStored = true;
  CompetitionHandler* m_competitions = nullptr;
  bool m_competitionStored = true;
  bool m_readingOwn = false;
};

}  // namespace TableFlow
