#pragma once
// The game screens' suites on the data kit: the rig (180 x 320, portrait)
// reading the kit's packages where the game reads them, the kit's English
// texts as the string table, and the kit's portrait frame drawn for the
// goldens.
#include "Game/StringTable.h"

#include "support/GuiKitFrame.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"

#include <vector>

namespace rvtest {

class KitScreenSuite : public GuiMovieSuite {
 public:
  static constexpr s32 kWidth = 180, kHeight = 320;

  // window: on a window of the offscreen driver rather than headless.
  static bool OpenKit(bool window = false) {
    if (!OpenRig(nullptr, window, kWidth, kHeight)) return false;
    KitPackages::open(s_rig->holder());
    s_rig->holder().orientation = 1;
    s_rig->initialize();
    s_strings = new StringTable();
    s_strings->addFile(Rv::fileSystem, Rv::PureString("txt.rvp|gui"), true, false);
    return true;
  }
  static void TearDownTestSuite() {
    delete s_strings;
    s_strings = nullptr;
    KitPackages::close();
    GuiMovieSuite::TearDownTestSuite();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    m_savedStrings = StringTable::sInstance;
    StringTable::sInstance = s_strings;
  }
  void TearDown() override {
    StringTable::sInstance = m_savedStrings;
    GuiMovieSuite::TearDown();
  }
  static std::vector<u8> drawKit(Rv::Fp::Scene& scene) { return drawKitFrame(scene, s_rig->holder(), kWidth, kHeight); }

  static inline StringTable* s_strings = nullptr;
  StringTable* m_savedStrings = nullptr;
};

}  // namespace rvtest
