#pragma once
// Frames of a table host (Table::Table, usually a table engine's PlayTable)
// drawn headless through the host's own view (Table::TableView), for golden
// frames of what the table's objects make the host show: its camera modes,
// its ball attachments, its lamps.
//
// The scene is a small model of the test's own in the modelpack text form,
// with its OBJ meshes and effect files given in memory (loadSceneModel); a
// flat-colour effect (flatColourEffect) draws it without textures. Use:
//
//   rvtest::HostFrames frames(160, 90);
//   ASSERT_TRUE(frames.open()) << frames.error();
//   ASSERT_TRUE(rvtest::loadSceneModel(host.playfield(), kScene, files, error)) << error;
//   ... the table initialises (the host reads its playfield then) ...
//   frames.attach(host);             // after the table's initialisation
//   ... frames of the table ...
//   EXPECT_TRUE(frames.matchesGolden("some_frame"));
//
// The rig is declared after the table so that it goes first: it detaches
// the view and removes the host's models from its context when it goes,
// and then drops what only the material and bitmap registries still hold.
#include "platform/HeadlessGlContext.h"
#include "rv/graphics/Display.h"
#include "rv/Types.h"
#include "support/FlatEffect.h"
#include "Table/TableView.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Rv {
class Graphics;
class GraphicsContext;
class Loadable;
}  // namespace Rv

namespace Table {
class Table;
}

namespace rvtest {


// OBJ texts: a box of half extents (hx, hy, hz) around the origin, and a
// double pyramid of radius r (a ball seen from anywhere).
std::string boxObj(float hx, float hy, float hz);
std::string ballObj(float r);

// Writes the model text (tools/lib/ModelWriter.h) with the files it names
// (OBJ meshes, collision meshes, effects) taken from files, and reads it
// into target as "name". False with the writer's or reader's message.
bool loadSceneModel(Rv::Loadable& target, const std::string& text, const std::map<std::string, std::string>& files,
                    std::string& error, const char* name = "table.rvm");

class HostFrames {
 public:
  HostFrames(int width, int height);
  ~HostFrames();
  HostFrames(const HostFrames&) = delete;
  HostFrames& operator=(const HostFrames&) = delete;

  // The window with its graphics context and a locked Graphics; the effect
  // materials' kinds registered. False with error() telling why.
  bool open();
  const std::string& error() const { return m_error; }

  // Uploads the host's playfield and ball models and attaches the view;
  // once, after the host has been initialised.
  void attach(Table::Table& host);
  // The view detached and the models removed from the context (the
  // destructor does it too).
  void detach();

  // One frame of the host's view as the game draws it for the full screen
  // (target 0, the host's current camera, the window's aspect ratio) into
  // the back buffer; its pixels, top row first.
  std::vector<u8> render();
  // render() against tests/golden/<name>.png, within 2 per channel.
  ::testing::AssertionResult matchesGolden(const std::string& name);

  Table::TableView& view() { return m_view; }
  int width() const { return m_width; }
  int height() const { return m_height; }

 private:
  const int m_width;
  const int m_height;
  std::string m_error;
  Rv::Platform::HeadlessGlContext m_window;
  Rv::Display m_display;
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  Table::Table* m_host = nullptr;
  Table::TableView m_view;
};

}  // namespace rvtest
