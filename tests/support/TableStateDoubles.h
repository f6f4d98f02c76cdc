#pragma once
// Stand-ins for the neighbours whose states the table state stream embeds
// (the dot-matrix device, the competition handler) and for the audio
// manager's sound names: each state is three marked bytes, checked on
// reading.
#include "Table/TableState.h"

#include <string>
#include <vector>

namespace rvtest {

class MarkedStateParts : public Table::TableStateParts {
 public:
  u8 dotMatrix = 0x11;
  u8 competition = 0x22;
  int dotMatrixLoads = 0;
  int competitionLoads = 0;
  // As the game's parts: a stream written without a record is read without
  // it, except for the table's own state put back after a refusal.
  bool dotMatrixStored = true;
  bool competitionStored = true;
  bool readingOwn = false;
  std::vector<std::string> sounds;

  void saveDotMatrix(Rv::OutputStream& out) override { write(out, 'D', dotMatrix); }
  void loadDotMatrix(Rv::InputStream& in) override {
    if (!dotMatrixStored && !readingOwn) return;
    dotMatrix = read(in);
    ++dotMatrixLoads;
  }
  void saveCompetition(Rv::OutputStream& out) override { write(out, 'C', competition); }
  void loadCompetition(Rv::InputStream& in) override {
    if (!competitionStored && !readingOwn) return;
    competition = read(in);
    ++competitionLoads;
  }
  void setReadingOwnState(bool own) override { readingOwn = own; }
  Rv::PureString soundName(s32 sound) override {
    if (sound < 0 || sound >= s32(sounds.size())) return Rv::PureString();
    return Rv::PureString(sounds[size_t(sound)].data(), s32(sounds[size_t(sound)].size()));
  }
  s32 findSound(const Rv::PureString& name) override {
    for (size_t i = 0; i < sounds.size(); ++i) {
      if (sounds[i] == std::string(name.data(), size_t(name.length()))) return s32(i);
    }
    return -1;
  }

 private:
  static void write(Rv::OutputStream& out, char tag, u8 value) {
    const u8 bytes[3] = {u8(tag), u8('!'), value};
    out.writeSafe(bytes, 3);
  }
  static u8 read(Rv::InputStream& in) {
    in.fread_u8();
    in.fread_u8();
    return in.fread_u8();
  }
};

}  // namespace rvtest
