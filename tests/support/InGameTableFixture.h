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

#include "support/GuiParamHolderDouble.h"
#include "support/TestPaths.h"

#include "rv/FileSystem_General.h"
#include "rv/MemoryInputStream.h"
#include "rv/Rvp.h"
#include "rv/graphics/Graphics.h"
#include "rv/PureUcs2.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/GraphicsContext.h"

#include <GLES2/gl2.h>

#include <filesystem>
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
  s64 counterScore() const override { return score; }
  s64 counterTarget() const override { return target; }
  void resetCounter() override {
    active = false;
    update = 0;
    ++resets;
  }
  bool active = false;
  s32 update = 0;
  s64 score = 0;
  s64 target = 0;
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
  // The table GUI as the game draws it over the table (the view places its
  // elements, the launch button where the HUD layout puts it), on a clear
  // green screen of width x height; the graphics are locked meanwhile.
  Table::TableGuiPlan drawGui(Rv::Graphics& graphics, s32 width, s32 height) {
    graphics.lock();
    m_context->setBackFrameBuffer();
    graphics.setViewport(0, 0, width, height);
    glClearColor(0.1f, 0.3f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view.prerender(*m_context);
    Table::TableGuiFrame at;
    at.screenWidth = width;
    at.screenHeight = height;
    return view.renderTableGui(graphics, 0, false, at);
  }

  TableInfo info;
  InGameEnvironment env;
  std::unique_ptr<VTTable> table;
  Table::TableView view;
  Rv::GraphicsContext* m_context = nullptr;
};

// The menus' kit packages of the build folder (gui_cfg_iphone.rvp,
// gui_iphone.rvp), read as the game reads them: from the build folder,
// through the game's file system; restore puts back the folder and the
// file system.
struct GuiKitPackages {
  void use(GuiParamHolderDouble& holder) {
    m_folder = std::filesystem::current_path();
    std::filesystem::current_path(RV_BINARY_DIR);
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    m_files = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
    holder.configPath = "gui_cfg_iphone.rvp|";
    holder.fontPath = holder.gfxPath = "gui_iphone.rvp|";
    holder.initCfgName = "gui_cfg_iphone.rvp|preinit.cfg";
  }
  void restore() {
    if (!m_files) return;
    Rv::fileSystem = m_files;
    m_files = nullptr;
    std::filesystem::current_path(m_folder);
  }

 private:
  std::filesystem::path m_folder;
  Rv::FileSystem* m_files = nullptr;
};

}  // namespace rvtest
