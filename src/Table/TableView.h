#pragma once
// Table::TableView: how a loaded table is drawn: the picture-in-picture
// view into the display's off-screen buffer, the reflection pass into the
// reflection target, the table scene from the host's camera into its part
// of the screen with the 3D score pop-ups over it, the dot-matrix displays
// on the playfield's "pf_dotmatrix_01" .. "_03" materials, and the table
// GUI (the dot-matrix panel, the picture-in-picture frame, the icons) laid
// out by the player's HUD layout and drawn from the GUI model's camera.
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

#include "Game/TableHudLayout.h"

#include "rv/DynamicArray.h"
#include "rv/Matrix.h"
#include "rv/Plane.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"
#include "rv/Vector3.h"
#include "rv/graphics/Texture.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"

namespace Rv {
class EffectMaterial;
class FrameBuffer;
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

// A pop-up's text as glyphs of the score model (glyphs 0 to 9 the digits,
// 10 the comma: the nodes "Text00" .. "Text10", or "Text0" .. "Text10"); other characters are left out. At most
// kMaxScoreGlyphs (a pop-up holds 24 characters).
inline constexpr s32 kMaxScoreGlyphs = 24;
s32 scoreGlyphs(const Rv::PureString& text, s32* glyphs);
// The glyphs' centres along the line, centred on 0: each advances by its
// width and the gap; the line's whole width is returned.
float layoutScoreGlyphs(const s32* glyphs, s32 n, const float* widths, float gap, float* centres);

// A score as a pop-up shows it: its digits with a comma between groups of
// three ("1,000"); the text's length (at most kMaxScoreGlyphs; a longer
// score keeps its last digits).
s32 scoreText(s64 score, char* text);

// Where a pop-up's glyphs go: for each glyph its world matrix, facing the
// camera (rot: the camera's rotation without its roll), scaled by the
// pop-up's k, along the camera's X axis, the line centred on the pop-up's
// position raised by its rise along the camera's Y axis. Returns the glyph
// count.
s32 placeScoreGlyphs(const Rv::PureString& text, float age, bool fast, const Rv::Point3_float& position,
                     const Rv::Matrix_float& rot, const float* widths, float gap, s32* glyphs,
                     Rv::Matrix_float* out);

// One element of the table GUI: hidden, or its centre, its extent and
// its scale (the element's size times the table-GUI scale / 256), in
// screen pixels.
struct GuiPlacement {
  bool shown = false;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float scale = 1.0f;
};

struct TableGuiInputs {
  s32 screenWidth = 0;
  s32 screenHeight = 0;
  s32 guiScale = 256;  // 256 = 100 %
  s32 target = 0;
  s32 gameType = 0;
  // The host's dot-matrix size (1 to 3; 0 none) and layout position (0 top
  // left, 1 top centre, 2 top right, 3 bottom left, 4 bottom right), after
  // the operator-menu rule (Table::GetDMSize, GetDMPos).
  s32 dmdSize = 1;
  s32 dmdPosition = 0;
  s32 operatorMenuMode = 0;
  // The picture-in-picture view renders (Table::wouldRenderPip).
  bool pip = false;
  // The player's HUD layout (its margins, PiP mode and button sizes; its
  // dot-matrix fields give way to dmdSize and dmdPosition); null: none.
  const TableHudLayout* layout = nullptr;
  bool largeDmd = true;
  // The "OpMenuLayer" overlay is active; a meta game is shown.
  bool operatorMenuLayer = false;
  bool metaGame = false;
};

struct TableGuiPlan {
  // The display shown on the GUI's dot-matrix material (1 to 3), 0 none.
  s32 dmdDisplay = 0;
  GuiPlacement dmd;
  GuiPlacement pip;
  GuiPlacement cameraIcon;
  GuiPlacement pauseIcon;
  GuiPlacement launch;
  GuiPlacement nudgeLeft;
  GuiPlacement nudgeRight;
  GuiPlacement textPlane;
  bool multiTableShown = false;
};

// Where the table GUI's elements go for a target (TableHudLayout): the
// dot-matrix panel at the layout's place, or, in an operator-menu mode
// with a position of 0 or more and a size, centred on the target's part
// of the screen (the picture-in-picture frame and the multi-table
// overlays hidden then). In side-by-side play the picture-in-picture frame
// is shown for the right half only.
TableGuiPlan planTableGui(const TableGuiInputs& in);

// Where a frame's passes render besides the table's part of the screen.
struct ViewBuffers {
  // The frame buffer of the main pass (null: the back buffer).
  Rv::FrameBuffer* main = nullptr;
  // The display's off-screen frame buffer (null: no picture-in-picture).
  Rv::FrameBuffer* pip = nullptr;
  // The reflection target (null: reflections are off).
  Rv::FrameBuffer* reflection = nullptr;
  bool stereo = false;
};

// What a frame's table GUI depends on besides the host.
struct TableGuiFrame {
  s32 screenWidth = 0;
  s32 screenHeight = 0;
  s32 guiScale = 256;
  bool stereo = false;
  // The player's HUD layout (word and margins).
  TableHudLayout layout;
  bool operatorMenuLayer = false;
  bool metaGame = false;
  // The picture-in-picture view renders this frame.
  bool pip = false;
};

class TableView {
 public:
  TableView();
  ~TableView();
  TableView(const TableView&) = delete;
  TableView& operator=(const TableView&) = delete;

  // The table's playfield and ball models join the view's scene and its
  // trophy model the trophy scene (once, after the table's upload); the
  // dot-matrix materials of the playfield are found.
  void attach(Table& table);
  void detach();
  bool attached() const { return m_table != nullptr; }
  // The playfield materials "pf_dotmatrix_01" .. "_03" it found (null:
  // the playfield has none of that name).
  Rv::Material* playfieldDmdMaterial(s32 i) const { return m_dmdMaterials[i]; }

  // The view buffers' textures on the materials that show them: the GUI's
  // "PiP" frame samples the off-screen buffer as its "textureSampler"; with
  // a reflection buffer every playfield material with a
  // "reflectionTextureSampler" samples it, at "reflStrength" 0.3. Null
  // buffers leave those materials alone. detach (and a second bind) puts
  // back the textures a bind replaced (kept alive meanwhile), so no
  // material keeps a buffer's texture after the view lets go of the table.
  void bindViewBuffers(Rv::FrameBuffer* offscreen, Rv::FrameBuffer* reflection);
  void unbindViewBuffers();
  // The GUI's picture-in-picture material (null: none bound).
  Rv::EffectMaterial* pipMaterial() const { return m_pipMaterial; }
  // The playfield materials that sample the reflection.
  s32 reflectionSamplerCount() const { return m_reflSamplers.count(); }

  // The per-frame resources of the GUI scene, the trophy scene and the
  // table scene brought up to date, in that order.
  void prerender(Rv::GraphicsContext& context);
  // A frame of the table, in its passes: the detail level of the split
  // applied; the picture-in-picture view into the off-screen buffer (when
  // the host would render it and the view is not full screen); the
  // reflection pass (full-screen split, no full-screen flag, a reflection
  // target, no stereo); then the table scene into the target's part of the
  // screen (width x height pixels), cleared for splits 0 and 1, from the
  // host's current camera.
  void render(Rv::Graphics& graphics, s32 target, float aspect, bool fullScreen, s32 width, s32 height,
              const ViewBuffers& buffers = {});
  // The host's 3D score pop-ups from the main camera: every glyph mesh of
  // the score model drawn where placeScoreGlyphs puts it.
  void renderScores(Rv::Graphics& graphics);
  // The score model's glyph node of a glyph (null: none) and its width;
  // the gap between characters.
  Rv::Fp::Space* glyphNode(s32 glyph) const { return m_glyphNodes[glyph]; }
  float glyphWidth(s32 glyph) const { return m_glyphWidths[glyph]; }
  float glyphGap() const { return m_glyphGap; }
  // The glyphs drawn by the last renderScores.
  s32 drawnGlyphs() const { return m_drawnGlyphs; }

  // The reflection scene, seen by the mirrored camera, into the reflection
  // target: its whole size, cleared to opaque black first.
  void renderReflection(Rv::Graphics& graphics, Rv::FrameBuffer& target, Rv::Fp::Camera& camera);

  // The table GUI of the target: the GUI camera set for the screen (one
  // GUI unit 100 pixels at the camera's plane), the elements placed as
  // planTableGui says (the node's origin at the element's centre; "dmx_back"
  // hidden; the multi-table overlays hidden outside multi-table games), and,
  // when the host shows its GUI and flag is false, the GUI scene rendered
  // over the whole screen. Returns the plan.
  TableGuiPlan renderTableGui(Rv::Graphics& graphics, s32 target, bool flag, const TableGuiFrame& frame);
  // The GUI's dot-matrix material (the first surface of "dotMatrix"; null:
  // none).
  Rv::Material* guiDmdMaterial() const { return m_guiDmdMaterial; }
  Rv::Fp::PerspectiveCamera* guiCamera() const { return m_guiCamera; }
  Rv::Fp::Scene& guiScene() { return m_guiScene; }

  Rv::Fp::PerspectiveCamera& camera() { return m_camera; }
  Rv::Fp::PerspectiveCamera& pipCamera() { return m_pipCamera; }
  Rv::Fp::ObliquePerspectiveCamera& reflectionCamera() { return m_reflectionCamera; }
  Rv::Fp::Scene& tableScene() { return m_scene; }
  Rv::Fp::Scene& reflectionScene() { return m_reflectionScene; }
  // The trophy model's scene, drawn by the main pass after the scores with
  // the table camera (the host shows one trophy node at a time).
  Rv::Fp::Scene& trophyScene() { return m_trophyScene; }
  // The world matrix of the trophy scene's first node when the view took
  // the table (the identity for a trophy model without nodes to draw).
  const Rv::Matrix_float& trophyMatrix() const { return m_trophyMatrix; }
  // The playfield materials that have a technique named "NoReflection" and
  // a "reflSize" parameter, given the reflection's size each reflecting
  // frame.
  s32 reflectionMaterialCount() const { return m_reflNodes.count(); }
  // Their "reflSize": the display's (width, height), (854, 480) for the
  // second display kind.
  void setReflectionSize(s32 target, s32 width, s32 height);
  // 1 low, 2 high; 0 before the first frame.
  s32 detailLevel() const { return m_detail; }
  // The plane the reflection mirrors in: the playfield's, y = 0.
  static constexpr Rv::Plane kMirrorPlane{0.0f, 1.0f, 0.0f, 0.0f};

 private:
  Table* m_table = nullptr;
  void setDetailLevel(s32 level);
  // The node at the placement (hidden when it is not shown), its scale the
  // placement's; (width, height) the GUI's screen.
  void setPos(Rv::Fp::Space* node, const GuiPlacement& at, s32 width, s32 height);
  void clear(Rv::Graphics& graphics, u32 mask);

  Rv::Fp::Scene m_scene;
  Rv::Fp::Scene m_reflectionScene;
  Rv::Fp::Scene m_trophyScene;
  Rv::Matrix_float m_trophyMatrix;
  Rv::Fp::PerspectiveCamera m_camera;
  Rv::Fp::PerspectiveCamera m_pipCamera;
  Rv::Fp::ObliquePerspectiveCamera m_reflectionCamera;
  Rv::Material* m_dmdMaterials[3] = {};
  s32 m_detail = 0;
  struct ReflNode {
    Rv::EffectMaterial* material = nullptr;
    s32 parameter = -1;
    // The texture the parameter held before the bind, put back by the
    // unbind: held here meanwhile, since the model that lists it (and the
    // change's uploads that put it on the context) outlive the bind, and a
    // texture only the registry holds is freed by its next clean-up.
    Rv::SharedPointer<Rv::Texture> original;
  };
  Rv::DynamicArray<ReflNode> m_reflNodes;
  // Bound by bindViewBuffers: the materials and their texture parameters.
  Rv::DynamicArray<ReflNode> m_reflSamplers;
  Rv::EffectMaterial* m_pipMaterial = nullptr;
  s32 m_pipSampler = -1;
  Rv::SharedPointer<Rv::Texture> m_pipOriginal;
  // The GUI model's elements.
  enum GuiNode : s32 {
    kGuiDmd,
    kGuiPip,
    kGuiCamera,
    kGuiPause,
    kGuiLaunch,
    kGuiNudgeLeft,
    kGuiNudgeRight,
    kGuiTextPlane,
    kGuiNodes
  };
  Rv::Fp::Space* m_guiNodes[kGuiNodes] = {};
  static constexpr s32 kMultiNodes = 7;
  Rv::Fp::Space* m_multiNodes[kMultiNodes] = {};
  Rv::Fp::Space* m_dmxBack = nullptr;
  Rv::Fp::PerspectiveCamera* m_guiCamera = nullptr;
  Rv::Material* m_guiDmdMaterial = nullptr;
  Rv::Fp::Scene m_guiScene;
  // The score model's glyphs 0 to 10 (digits, comma), each in a scene of
  // its own, and the gap (glyph 11's width).
  static constexpr s32 kGlyphs = 11;
  Rv::Fp::Space* m_glyphNodes[kGlyphs] = {};
  float m_glyphWidths[kGlyphs] = {};
  Rv::Fp::Scene m_glyphScenes[kGlyphs];
  float m_glyphGap = 0.0f;
  s32 m_drawnGlyphs = 0;
};

}  // namespace Table
