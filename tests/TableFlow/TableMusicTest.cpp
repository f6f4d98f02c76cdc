#include "TableFlow/TableMusic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TableFlow::MusicOutput;
using TableFlow::TableMusic;

// Voices numbered from 1 in start order; every call written down.
class RecordingMusic final : public MusicOutput {
 public:
  bool blocked() override { return block; }
  Voice start(s32 sound, f32 volume) override {
    const Voice v = ++made;
    log.push_back("start " + std::to_string(sound) + " v" + std::to_string(v) + " at " + num(volume));
    return v;
  }
  void fade(Voice v, f32 target, f32 rate, bool stop) override {
    log.push_back("fade v" + std::to_string(v) + " to " + num(target) + " at " + num(rate) + (stop ? " stop" : ""));
  }
  void stop(Voice v) override { log.push_back("stop v" + std::to_string(v)); }
  void release(Voice v) override { log.push_back("release v" + std::to_string(v)); }

  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  static std::string num(f32 v) { return std::to_string(int(v * 10)) ; }

  std::vector<std::string> log;
  bool block = false;
  Voice made = 0;
};

using Log = std::vector<std::string>;

TEST(TableMusic, AskingForTheRequestedMusicThatPlaysChangesNothing) {
  RecordingMusic out;
  TableMusic music(out);
  music.startTableMusic(5);
  EXPECT_EQ(out.take(), (Log{"start 5 v1 at 10"}));
  music.update(7);
  EXPECT_EQ(out.take(), (Log{"fade v1 to 0 at 20", "start 7 v2 at 0", "fade v2 to 10 at 20"}));
  music.update(7);
  // The table's voice is told its fade again; the requested one is left.
  EXPECT_EQ(out.take(), (Log{"fade v1 to 0 at 20"}));
  EXPECT_EQ(music.requestedVoice(0), 2);
}

TEST(TableMusic, TheTablesMusicComesBackFromWhereItsVolumeIs) {
  RecordingMusic out;
  TableMusic music(out);
  music.startTableMusic(5);
  music.update(7);
  out.take();
  music.update(-1);
  // No new voice: the kept one fades in from its volume; the requested one
  // fades out to its end and moves back.
  EXPECT_EQ(out.take(), (Log{"fade v1 to 10 at 20", "fade v2 to 0 at 20 stop"}));
  EXPECT_EQ(music.requestedVoice(0), 0);
  EXPECT_EQ(music.requestedVoice(1), 2);
  // Asked for again, that music starts anew.
  music.update(7);
  EXPECT_EQ(out.take(), (Log{"fade v1 to 0 at 20", "start 7 v3 at 0", "fade v3 to 10 at 20"}));
}

TEST(TableMusic, ThreeQuickChangesStopTheFirstRequestedVoiceAtOnce) {
  RecordingMusic out;
  TableMusic music(out);
  music.startTableMusic(5);
  music.update(10);  // v2
  music.update(11);  // v3; v2 fades out
  music.update(12);  // v4; v3 fades out, v2 the oldest
  out.take();
  music.update(13);
  EXPECT_EQ(out.take(), (Log{"fade v1 to 0 at 20", "fade v4 to 0 at 20 stop", "stop v2", "release v2",
                             "start 13 v5 at 0", "fade v5 to 10 at 20"}));
  EXPECT_EQ(music.requestedSound(0), 13);
  EXPECT_EQ(music.requestedSound(1), 12);
  EXPECT_EQ(music.requestedSound(2), 11);
}

TEST(TableMusic, NoMusicPlaysNothingAndABlockedOutputIsLeftAlone) {
  RecordingMusic out;
  TableMusic music(out);
  music.startTableMusic(-1);
  music.update(-1);
  EXPECT_TRUE(out.take().empty());
  music.startTableMusic(5);
  out.take();
  out.block = true;
  music.update(9);
  EXPECT_TRUE(out.take().empty());
}

TEST(TableMusic, TheEndFadesEveryVoiceOutAndLetsThemGo) {
  RecordingMusic out;
  TableMusic music(out);
  music.startTableMusic(5);
  music.update(7);
  out.take();
  music.fadeOutAll();
  EXPECT_EQ(out.take(), (Log{"fade v2 to 0 at 20 stop", "fade v1 to 0 at 20 stop", "release v2", "release v1"}));
  EXPECT_EQ(music.tableVoice(), 0);
}

}  // namespace
