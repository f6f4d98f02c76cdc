#pragma once
// Table::TableView: how a loaded table is drawn: the table scene from the
// host's camera into its part of the screen, the dot-matrix displays on the
// playfield's "pf_dotmatrix_01" .. "_03" materials, and the layout of the
// table GUI (the dot-matrix panel and the icons).
//
// Render targets (TableRenderTarget): 0 full screen, 1 and 2 the left and
// right half; 3 to 5 the same for the second display kind (854 x 480). The
// split of a target is 0, 1, 2, 0, 1, 2. A half gets half the aspect ratio
// and 1.85 times the field of view.
//
// 3D score pop-ups: a slow one rises 0.125 x age at scale 1; a fast one
// rises 0.2 x age and, below the age 0.25, overshoots in with
// k = u (18.146194 + u (-42.356 + u (34.273418 - 9.063612 u))), u = 4 age
// (1 at u = 1); above the age 0.83333 the scale is multiplied by
// 6 (1 - age), to nothing at age 1.
//
// The table GUI: the dot-matrix panel at the HUD layout's place, or, while
// the operator menu (or the initials entry, or the dot-matrix handler)
// shows with a position of 0 or more and a size, centred on the screen with
// an extent of (128 size + 6) x (32 size + 6) layout pixels times the
// table-GUI scale / 256 (the picture-in-picture frame and the multi-table
// overlays hidden then).
#include "Table/TableCamera.h"

#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"

namespace Rv {
class Graphics;
class GraphicsContext;
class Material;
}  // namespace Rv

namespace Rv::Fp {
class Model;
}

namespace Table {

class Table;

s32 renderTargetSplit(s32 target);

struct PopupShape {
  float scale = 1.0f;
  float rise = 0.0f;
};
PopupShape popupShape(float age, bool fast);

// A pop-up's text as glyphs of the score model ("Text0" .. "Text9" the
// digits, "Text10" the comma); other characters are left out. At most
// kMaxScoreGlyphs (a pop-up holds 24 characters).
inline constexpr s32 kMaxScoreGlyphs = 24;
s32 scoreGlyphs(const Rv::PureString& text, s32* glyphs);
// The glyphs' centres along the line, centred on 0: each advances by its
// width and the gap; the line's whole width is returned.
float layoutScoreGlyphs(const s32* glyphs, s32 n, const float* widths, float gap, float* centres);

// One element of the table GUI: hidden, or its centre and its scale (the
// size times the table-GUI scale / 256), in screen pixels.
struct GuiPlacement {
  bool shown = false;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

struct TableGuiInputs {
  s32 screenWidth = 0;
  s32 screenHeight = 0;
  s32 guiScale = 256;  // 256 = 100 %
  s32 target = 0;
  s32 gameType = 0;
  // The host's dot-matrix size (1 to 3; 0 none) and position (-1: the
  // layout's), after the operator-menu rule (Table::GetDMSize, GetDMPos).
  s32 dmdSize = 1;
  s32 dmdPosition = 0;
  s32 operatorMenuMode = 0;
  bool pip = false;
};

struct TableGuiPlan {
  // The display shown on the GUI's dot-matrix material (1 to 3), 0 none.
  s32 dmdDisplay = 0;
  GuiPlacement dmd;
  GuiPlacement pip;
  bool multiTableShown = false;
};

// The panel's place: centred for the operator menu, else along the top
// edge at the layout position (0 centre, 1 left, 2 right, 3 bottom centre,
// 4 hidden).
TableGuiPlan planTableGui(const TableGuiInputs& in);

class TableView {
 public:
  TableView();
  ~TableView();
  TableView(const TableView&) = delete;
  TableView& operator=(const TableView&) = delete;

  // The table's playfield and ball models join the view's scene (once,
  // after the table's upload), and the dot-matrix materials of the
  // playfield are found.
  void attach(Table& table);
  void detach();
  bool attached() const { return m_table != nullptr; }
  // The playfield materials "pf_dotmatrix_01" .. "_03" it found (null:
  // the playfield has none of that name).
  Rv::Material* playfieldDmdMaterial(s32 i) const { return m_dmdMaterials[i]; }

  // The scene's per-frame resources brought up to date.
  void prerender(Rv::GraphicsContext& context);
  // The table scene into the target's part of the screen, from the host's
  // current camera; the viewport of width x height pixels.
  void render(Rv::Graphics& graphics, s32 target, float aspect, bool fullScreen, s32 width, s32 height);

  Rv::Fp::PerspectiveCamera& camera() { return m_camera; }

 private:
  Table* m_table = nullptr;
  Rv::Fp::Scene m_scene;
  Rv::Fp::PerspectiveCamera m_camera;
  Rv::Material* m_dmdMaterials[3] = {};
};

}  // namespace Table
