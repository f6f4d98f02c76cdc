#pragma once
// A table being played for the in-game layer (header only): a table
// engine whose host holds a table GUI model (the bytes of tablegui.rvm,
// read and uploaded) and is drawn by its own view, named to the GUI as the
// played table 0; its neighbours answer the player's IGC switch, the HUD
// word and a competition counter the caller sets.
#include "Game/TableInfo.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"
#include "Table/TableEnvironment.h"
#include "Table/TableView.h"

#include "rv/MemoryInputStream.h"
#include "rv/PureUcs2.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/GraphicsContext.h"

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

inline std::u16string text16(const Rv::PureUcs2& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), size_t(text.length()));
}

inline Rv::PureUcs2 ucs2(const std::u16string& text) {
  return Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), s32(text.size()));
}

// The table's competition counter as the test sets it.
class InGameCounter final : public Table::ScoreCounterView {
 public:
  bool counterActive() const override { return active; }
  s32 counterUpdate() const override { return update; }
  Rv::PureUcs2 counterText() const override { return ucs2(text); }
  void resetCounter() override {
    active = false;
    update = 0;
    ++resets;
  }
  bool active = false;
  s32 update = 0;
  std::u16string text;
  int resets = 0;
};

// The table host's neighbours: the player's IGC switch (arcade switch 1)
// and HUD word (its notification flag, bit 14), and the counter.
class InGameEnvironment final : public Table::TableEnvironment {
 public:
  bool arcadeSwitch(s32 i) override { return i == 1 && igc; }
  u32 hudLayout() override { return hud; }
  Table::ScoreCounterView* scoreCounterView() override { return &counter; }
  bool igc = true;
  u32 hud = 0x6010;
  InGameCounter counter;
};

// The fixture table: an engine with its host, the host's GUI model read
// from the model bytes and uploaded, and its view.
struct InGameTable {
  InGameTable() { info.basePath.set(Rv::PureString("fixture/")); }
  ~InGameTable() {
    QOMGui::setPlayedTable(0, nullptr);
    QOMGui::setPlayedTableView(0, nullptr);
    view.detach();
    if (table && m_context) {
      host().guiModel().removeFrom(*m_context);
      host().guiModel().removeTexturesFrom(*m_context);
    }
    table.reset();
  }
  bool open(const std::vector<u8>& model, Rv::GraphicsContext& context) {
    table = std::make_unique<VTTable>(&info, 0, 1, &env);
    m_context = &context;
    Table::PlayTable& host = *table->GetHost();
    Rv::MemoryInputStream in(model.data(), s32(model.size()));
    if (!host.guiModel().loadableLoad(Rv::PureString("tablegui.rvm"), in, nullptr)) return false;
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    host.guiModel().upload(context, false);
    host.guiModel().uploadTextures(context, false);
    host.ShowTableGUI();
    view.attach(host);
    QOMGui::setPlayedTable(0, table.get());
    QOMGui::setPlayedTableView(0, &view);
    return true;
  }
  Table::PlayTable& host() { return *table->GetHost(); }

  TableInfo info;
  InGameEnvironment env;
  std::unique_ptr<VTTable> table;
  Table::TableView view;
  Rv::GraphicsContext* m_context = nullptr;
};

}  // namespace rvtest
