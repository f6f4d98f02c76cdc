#pragma once
// What the road suites (a table or the main menu through the real game
// flow) share: one display for the table and the GUI, the display's
// context as the game has it, and frames of the game flow until a change
// has ended.
//
//   if (!rvtest::RoadDisplay::open(*s_rig, 180, 320)) return;   // in SetUpTestSuite
//   ... rvtest::RoadDisplay::close();                          // in TearDownTestSuite
//   ASSERT_TRUE(rvtest::settleFlow([&] { frame(); }));
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "Runtime/ORVInterface.h"
#include "TableFlow/TableFlowServices.h"

#include "platform/HeadlessGlContext.h"
#include "rv/DynamicArray.h"
#include "rv/FileSystem_General.h"
#include "rv/Rvp.h"
#include "rv/UploadRepository.h"
#include "rv/graphics/GraphicsServices_Rendering.h"

#include "support/GuiRig.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

namespace rvtest {

struct RoadDisplay {
  // The surface and the display of that size; the rig's holder draws and
  // uploads on the display's context. False (a failure added) when it did
  // not open.
  static bool open(GuiRig& rig, s32 width, s32 height) {
    surface = new Rv::Platform::HeadlessGlContext();
    Rv::Platform::HeadlessGlConfig config;
    config.width = width;
    config.height = height;
    if (!surface->open(config)) {
      ADD_FAILURE() << surface->error();
      return false;
    }
    Rv::gWindow = surface;
    if (!displayManager.initialize(width, height)) {
      ADD_FAILURE() << "the display did not open";
      return false;
    }
    uploads = new Rv::UploadRepository();
    uploads->addGraphicsContext(*displayManager.context());
    rig.holder().context = displayManager.context();
    rig.holder().graphics = displayManager.graphics();
    rig.holder().uploadRepository = uploads;
    return true;
  }
  static void close() {
    delete uploads;
    uploads = nullptr;
    displayManager.deactivate();
    Rv::gWindow = nullptr;
    delete surface;
    surface = nullptr;
  }

  static inline Rv::Platform::HeadlessGlContext* surface = nullptr;
  static inline Rv::UploadRepository* uploads = nullptr;
};

// What a road case changes of the process, set up for it and given back
// (restore): the catalogue and the active table, the engine interface,
// the menus' parameter holder, the fixed table seed, the game flow and the
// rendering graphics services (the materials and textures only the
// registries hold freed on both sides, as the game's switches free them:
// an earlier case's table read without a display would lend this one its
// textures, emptied after their upload).
class RoadFlowState {
 public:
  explicit RoadFlowState(u32 seed) : m_tables(tableInfo), m_active(gActiveTableID), m_interface(VTInterface::m_Instance) {
    VTInterface::m_Instance = &m_engine;
    if (Rv::rvpManager.size() < 16) Rv::rvpManager.setSize(16);
    if (Rv::fileSystem_default.openFileStreams() < 1024) Rv::fileSystem_default.setNMaxOpenedFiles(1024);
    m_menus = std::make_unique<cQOMGUIParamHolder>();
    TableFlow::setFixedTableSeed(true, seed);
    // The flow uploads to the display's context.
    gameFlow.reinitialize();
    m_graphics = Rv::graphicsServices;
    Rv::graphicsServices = &Rv::graphicsServices_rendering;
    Rv::graphicsServices->cleanupMaterials();
    Rv::graphicsServices->cleanupBitmaps();
  }
  RoadFlowState(const RoadFlowState&) = delete;
  RoadFlowState& operator=(const RoadFlowState&) = delete;

  void restore(f32 frame) {
    gameFlow.shutdown();
    gameFlow.reinitialize();
    Rv::graphicsServices->cleanupMaterials();
    Rv::graphicsServices->cleanupBitmaps();
    Rv::graphicsServices = m_graphics;
    for (s32 i = 0; i < 4; ++i) {
      PlatformLib::gProcessManager.Update();
      GUI::gGUI.Process(frame);
    }
    if (m_menus) m_menus->GetDefaultLayers().destroy();
    m_menus.reset();
    TableFlow::setFixedTableSeed(false);
    VTInterface::m_Instance = m_interface;
    gTableInfoHolder.Clear();
    clearTableInfo();
    tableInfo = m_tables;
    gActiveTableID = m_active;
    Rv::fileSystem_default.closeCached();
  }

 private:
  Rv::DynamicArray<TableInfo> m_tables;
  s32 m_active = -1;
  VTInterface* m_interface = nullptr;
  ORVInterface m_engine;
  std::unique_ptr<cQOMGUIParamHolder> m_menus;
  Rv::GraphicsServices* m_graphics = nullptr;
};

// Frames until the flow's change has ended (support/WaitUntil.h: no time
// limit); true once it has. The frame that ends it runs the new object's
// first frame.
template <class Frame>
bool settleFlow(Frame frame) {
  runUntil([] { return !gameFlow.isChanging(); }, frame);
  return true;
}

// Frames until an object of that class is current and the flow idle.
template <class Object, class Frame>
Object* untilFlowCurrent(Frame frame) {
  runUntil([] { return dynamic_cast<Object*>(gameFlow.current()) && !gameFlow.isChanging(); }, frame);
  return dynamic_cast<Object*>(gameFlow.current());
}

}  // namespace rvtest
