#pragma once
// A book screen that records what its callers fill it with: a recording
// screen handler of the GUI rig (support/GuiScreenRig.h) offering the book
// screen's interface. Each SetInfo is kept; the book then has `pages`
// pages. The suite that uses it registers it under a test name:
//
//   GUI_REGISTER(rvtest::RecordingBookScreen, "cTestBookScreen") {}
#include "QOM_GUI/Screens/BookScreenInterface.h"
#include "support/GuiScreenRig.h"

#include <string>
#include <vector>

class StringTable;

namespace rvtest {

class RecordingBookScreen : public RecordingScreenHandler, public cBookScreenInterface {
  GUI_CLASS(RecordingBookScreen, RecordingScreenHandler)

 public:
  struct Info {
    std::string imageFolder, prefix, title;
    StringTable* strings = nullptr;
    int hAlign = 0, vAlign = 0;
  };

  void SetInfo(const Rv::PureString& imageFolder, const Rv::PureString& keyPrefix, StringTable* strings,
               const Rv::PureString& titleKey, int hAlign, int vAlign) override {
    const auto text = [](const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); };
    infos.push_back({text(imageFolder), text(keyPrefix), text(titleKey), strings, hAlign, vAlign});
  }
  int GetPageCount() const override { return pages; }

  std::vector<Info> infos;
  int pages = 3;
};

}  // namespace rvtest
