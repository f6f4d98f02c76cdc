// The leaf nodes and their handles in the GUI rig (one headless context for
// the suite): node handles (paths, visibility, render priorities, fade
// borders, views of the wrong kind), space owners, material nodes and
// planes (texture states), clip players and animation nodes, matrix
// animations, and text nodes with a drawn frame against its golden image.
//
// The fixture model is written in the test with the model writer: quads
// with the materials "quad" (textured, priority 3), "text" (the text
// effect: alpha, color, fades, sampler) and "notex" (no sampler), the
// rectangles of the texts and a camera. The font is fontpack's DejaVu Sans
// at 12 pixels; the clips come from rvapack.
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/Font/GUIRVFont.h"
#include "GUI/GUILog.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RenderableTextObject.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "lib/ModelWriter.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/ModelFiles.h"
#include "support/TestPaths.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

// Joins the fixed model text with the text material's lines and hands it to the model writer. The
// node and material names are what the configs below look up, so renaming one breaks the tests
// that name it. The three 0.16 high rectangles sit at y 0.2, 0 and -0.2, so they cover 0.12 to
// 0.28, -0.08 to 0.08 and -0.28 to -0.12 and their texts cannot overlap in the drawn frame.
std::string nodesModel() {
  const std::string text =
      "material quad effect gui_textured.fx priority 3\nparam textureSampler texture icon.rvt\n"
      + rvtest::textMaterialLines("icon.rvt") +
      "material notex effect gui_faded.fx\nparam alpha float 1\n"
      "node nodes {\n"
      "  node camera {\n    camera ortho -0.32 0.32 -0.32 0.32 0.1 100\n    translate 0 0 10\n  }\n"
      "  node plane_a {\n    mesh quad.obj material quad\n    scale 0.05 0.05 1\n  }\n"
      "  node plane_b {\n    mesh quad.obj material quad\n    scale 0.05 0.05 1\n  }\n"
      "  node tinted {\n    mesh quad.obj material text\n    scale 0.05 0.05 1\n  }\n"
      "  node bare {\n    mesh quad.obj material notex\n    scale 0.05 0.05 1\n  }\n"
      "  node anchor {\n    translate 0.1 0.2 0\n  }\n"
      "  node rect_l {\n    rectangle 0.6 0.16\n    translate 0 0.2 0\n  }\n"
      "  node rect_c {\n    rectangle 0.6 0.16\n  }\n"
      "  node rect_r {\n    rectangle 0.6 0.16\n    translate 0 -0.2 0\n  }\n"
      "  node rect_narrow {\n    rectangle 0.18 0.3\n  }\n"
      "}\n";
  return rvtest::writeGuiModel(text);
}

// The rig is static and shared by the suite, while each test builds its own movie from a config
// text and hides it at the end. Files, texts and the preinit config are therefore set once, and a
// test must not rely on what another one left behind.
class GuiNodesTest : public rvtest::GuiMovieSuite {
 protected:
  // Everything the preinit config refers to is added before initialize(), which comes last. When
  // the rig does not open, the function leaves before touching s_rig.
  static void SetUpTestSuite() {
    if (!OpenRig("gui_nodes")) return;
    const std::string& dir = s_dir;
    // The second range is there for the accented test texts: U+00C9 is 201 and U+00E9 is 233, both
    // within 192-255. Without it the upper-case comparison in TextNodesShowTheirTexts would have
    // no glyphs to measure.
    s_rig->addFile("gui/fonts/f.fnt",
                   rvtest::toolOutput(dir, "fontpack", "", "", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12 " +
                                                      rvtest::shellQuote(dir + "/f.fnt") + " --ranges 32-126,192-255",
                              "f.fnt"));
    // Clip a 1 s to 2 s, b 2 s to 4 s (rate 10).
    s_rig->addFile("gui/gfx/clips.rva",
                   rvtest::toolOutput(dir, "rvapack", "length 40\nrate 10\nloop 0\nclip a 10 20\nclip b 20 40\n", "clips.txt",
                              rvtest::shellQuote(dir + "/clips.txt") + " " + rvtest::shellQuote(dir + "/clips.rva"),
                              "clips.rva"));
    // One material library entry and one font, so index 0 is the sole valid index of both. The
    // Typo node's fallbacks and the font taken for the golden frame count on that.
    s_rig->addFile("gui/preinit.cfg",
                   "MaterialLib = [ { File = nodes.rvm TextMaterial = text } ]\n"
                   "Fonts = [ { Type = RV File = f.fnt } ]\n");
    s_rig->addFile("gui/gfx/nodes.rvm", nodesModel());
    // Two separate texture files, so that the plane tests can tell the material's own texture from
    // the default one by comparing pointers.
    s_rig->addFile("gui/gfx/icon.rvt", rvtest::pixelTexture(255, 0, 0));
    s_rig->addFile("gui/gfx/default.rvt", rvtest::pixelTexture(0, 255, 0));
    s_rig->holder().initCfgName = "gui/preinit.cfg";
    // The keys are what a node's Text names in a config; the values are what gets laid out. The
    // key "long" stands for the four letters "Flip", long only in comparison with the narrow
    // rectangle.
    s_rig->holder().texts["ete"] = u"\u00e9t\u00e9";
    s_rig->holder().texts["ETE"] = u"\u00c9T\u00c9";
    s_rig->holder().texts["long"] = u"Flip";
    s_rig->holder().texts["ab"] = u"Ab";
    s_rig->holder().texts["cd"] = u"cd";
    s_rig->initialize();
  }
  // Looks a node up by its full path from the root and casts it. A node of another class comes
  // back as null, and most callers dereference the result at once, so the class in the config and
  // T must agree.
  template <class T>
  static T* node(const Rv::SharedPointer<cGUIRVMovie>& m, const char* path) {
    return dynamic_cast<T*>(m->GetNode(PureString(path)));
  }
  // The texture on material 0's sampler of a plane.
  static Rv::Texture* sampled(cGUIRVPlaneNode& plane) {
    // Returns a bare pointer that holds no reference to the texture, meant for identity checks.
    // Null stands for three cases: no material 0, no such parameter, or an empty sampler.
    Rv::EffectMaterial* material = plane.GetMaterial(0);
    if (!material) return nullptr;
    const s32 i = material->getParameterIndexByName("textureSampler");
    return i < 0 ? nullptr : material->parameters[i].texture.get();
  }
};

// --- Handles.

TEST_F(GuiNodesTest, HandlesBindShowAndPrioritise) {
  // Plane and Tinted lie below Group so that one offset on the group reaches both, while Bare
  // hangs directly on the root, outside it. Plane's RenderPriority equals the 3 its material
  // already has.
  auto m = movie("handles.cfg",
                 "Root = { Class = cGUIRVModelNode File = nodes.rvm\n"
                 "  Group = { Class = cGUIRVGroupNode\n"
                 "    Plane = { Class = cGUIRVPlaneNode Plane = plane_a RenderPriority = 3 }\n"
                 "    Tinted = { Class = cGUIRVMaterialNode Material = text RenderPriority = 7 }\n"
                 "  }\n"
                 "  Bare = { Class = cGUIRVPlaneNode Plane = bare }\n"
                 "}\n");
  cGUIRVMovieNodeOwner plane, root, group;
  plane.Set(m, PureString("Root.Group.Plane"));
  root.Set(m, PureString("Root"));
  group.Set(m, PureString("Root.Group"));
  ASSERT_TRUE(plane.IsValid());
  // Names are resolved relative to the handle's own node: from Root, "Group.Plane" is found,
  // whereas repeating "Root" in front finds nothing.
  EXPECT_EQ(root.GetNodeByName(PureString("Group.Plane")), plane.GetNode());
  EXPECT_EQ(root.GetNodeByName(PureString("Root.Group.Plane")), nullptr);

  // Shown node, hidden movie: not visible; shown movie: visible, also
  // after the handle's own Hide (visibility only).
  plane.GetNode()->Show(&lib(), m_scene);
  EXPECT_FALSE(plane.IsVisible());
  // Undoes the direct Show, so that the visibility checked next comes from showing the movie.
  plane.GetNode()->Hide(&lib(), m_scene);
  m->Show();
  EXPECT_TRUE(plane.IsVisible());
  plane.Hide();
  // After the handle's Hide the three queries part: the handle still answers true because it is
  // bound to a shown movie, while the node and its scene space both answer false.
  EXPECT_TRUE(plane.IsVisible());
  EXPECT_FALSE(plane.GetNode()->IsVisible());
  EXPECT_FALSE(plane.AsSpace()->isVisible());
  plane.Show();
  EXPECT_TRUE(plane.AsSpace()->isVisible());

  // Offsets reach the plane (3 + 10) but not through the material node's
  // own priority rule beyond its material.
  Rv::EffectMaterial* quad = plane.AsMaterial(0);
  ASSERT_NE(quad, nullptr);
  // The offset is added to each node's configured priority: 3 + 10 = 13 for the plane's material
  // and 7 + 10 = 17 for Tinted's. RestoreRenderPriority brings back 3 and 7, so the offset is not
  // folded into the stored values.
  group.SetRenderPriority(10);
  EXPECT_EQ(s32(quad->renderPriority), 13);
  cGUIRVMovieNodeOwner tinted;
  tinted.Set(m, PureString("Root.Group.Tinted"));
  EXPECT_EQ(s32(tinted.AsMaterial()->renderPriority), 17);
  group.RestoreRenderPriority();
  EXPECT_EQ(s32(quad->renderPriority), 3);
  EXPECT_EQ(s32(tinted.AsMaterial()->renderPriority), 7);

  // A view of the wrong kind: null and one message for the handle.
  EXPECT_EQ(plane.AsText(), nullptr);
  EXPECT_EQ(plane.AsArea(), nullptr);
  EXPECT_EQ(logged("node 'Plane': AsText is not defined for a node of kind 5; nothing done"), 1u);
  // The shorter fragment matches the message of any view, so a count of one shows that the AsArea
  // call after AsText logged nothing of its own.
  EXPECT_EQ(logged("is not defined for a node of kind 5"), 1u);

  // Fade borders: coincident top-left points give hard edges (+-10000);
  // the others the ramp's slope and offset.
  Rv::EffectMaterial* text = tinted.AsMaterial();
  const s32 h = text->getParameterIndexByName("fadeHorizontal");
  const s32 v = text->getParameterIndexByName("fadeVertical");
  // The expected words are outer offset, slope, slope, outer offset. In the first row the left
  // ramp runs from -1.1 to -1.0, so its slope is 1 / 0.1 = 10 and its offset -1.1 * 10 + 1 = -10.
  // Vertically 0.55 to 0.5 gives 1 / -0.05 = -20 and 0.55 * -20 + 1 = -10. The opposite edges take
  // the mirrored sign. In the second row the points coincide, the division has no finite result,
  // and the slope is 10000 in size instead.
  struct Row {
    Rv::Point2_float p0, p1, p2, p3;
    float horizontal[4], vertical[4];
  } const rows[] = {
      {{-1.1f, 0.55f}, {-1.0f, 0.5f}, {1.0f, -0.5f}, {1.1f, -0.55f},
       {-1.1f * 10 + 1, 10, -10, 1.1f * -10 + 1}, {0.55f * -20 + 1, -20, 20, -0.55f * 20 + 1}},
      {{-1.0f, 0.5f}, {-1.0f, 0.5f}, {1.0f, -0.5f}, {1.0f, -0.5f},
       {-1.0f * 10000 + 1, 10000, -10000, -10000 + 1}, {0.5f * -10000 + 1, -10000, 10000, -0.5f * 10000 + 1}},
  };
  for (const Row& row : rows) {
    // Cleared for each row, since a flag left set by the previous call would let the check pass
    // without this call having marked the material as changed.
    text->instanceHashDirty = false;
    cGUIRVMovieNodeOwner::SetMaterialBorder(*text, row.p0, row.p1, row.p2, row.p3);
    EXPECT_TRUE(text->instanceHashDirty);
    for (s32 i = 0; i < 4; ++i) {
      // The tolerance absorbs float rounding: 1.1f - 1.0f is not exactly 0.1, so the slope comes
      // out only close to 10.
      EXPECT_NEAR(text->parameters[h].value[i], row.horizontal[i], 1e-2f) << i;
      EXPECT_NEAR(text->parameters[v].value[i], row.vertical[i], 1e-2f) << i;
    }
  }
  // A material without the fade parameters keeps its values, logged once.
  cGUIRVMovieNodeOwner bare;
  bare.Set(m, PureString("Root.Bare"));
  // Two calls with the same node, so that the count of one below proves the message is not
  // repeated.
  for (int i = 0; i < 2; ++i) bare.SetBorder(bare.GetNode(), {0, 0}, {0, 0}, {1, 1}, {1, 1}, 0);
  EXPECT_EQ(logged("lacks \"fadeHorizontal\" or \"fadeVertical\"; that border is not set"), 1u);

  // World matrices: a plane is placed at once.
  Rv::Matrix_float at;
  // A default matrix with only its x translation, element 12, changed.
  at[12] = 0.25f;
  plane.SetWorldMatrix(at);
  EXPECT_FLOAT_EQ(plane.AsSpace()->getWorldMatrix()[12], 0.25f);
  m->Hide();
  // Unlike the handle's own Hide, hiding the movie does turn the handle's IsVisible false.
  EXPECT_FALSE(plane.IsVisible());
  plane.Invalidate();
  EXPECT_FALSE(plane.IsValid());
}

// --- Space owners, materials, planes.

TEST_F(GuiNodesTest, SpaceOwnersAndMaterialNodes) {
  // Each child covers one case: a space hidden by the config, a priority of 0, a colour with a top
  // byte, and a space name that the model does not contain.
  auto m = movie("spaces.cfg",
                 "Root = { Class = cGUIRVModelNode File = nodes.rvm\n"
                 "  Hidden = { Class = cGUIRVSpaceOwnerNode SpaceName = tinted Hidden = true }\n"
                 "  Keep = { Class = cGUIRVSpaceOwnerNode SpaceName = plane_b RenderPriority = 0 }\n"
                 "  Orange = { Class = cGUIRVMaterialNode Material = text Color = 0x7FFF8000 }\n"
                 "  Lost = { Class = cGUIRVSpaceOwnerNode SpaceName = nowhere }\n"
                 "}\n");
  m->Show();
  auto* hidden = node<cGUIRVSpaceOwnerNode>(m, "Root.Hidden");
  auto* keep = node<cGUIRVSpaceOwnerNode>(m, "Root.Keep");
  ASSERT_NE(hidden->GetSpace(), nullptr);
  EXPECT_FALSE(hidden->GetSpace()->isVisible());
  // Toggling the root must not reveal a space that the config marks as hidden; only an explicit
  // Show through a handle, as below, does.
  m->GetRoot()->SetVisibility(false);
  m->GetRoot()->SetVisibility(true);
  EXPECT_FALSE(hidden->GetSpace()->isVisible());
  cGUIRVMovieNodeOwner handle;
  handle.Set(m, hidden);
  handle.Show();
  EXPECT_TRUE(hidden->GetSpace()->isVisible());
  // Priority 0 keeps the material's own (3) and remembers it.
  EXPECT_EQ(keep->m_RenderPriority, 3);
  EXPECT_EQ(s32(keep->GetMaterial(0)->renderPriority), 3);
  // 0xFF8000 (the top byte ignored) -> (1.0, 0.502, 0.0).
  Rv::EffectMaterial* orange = node<cGUIRVMaterialNode>(m, "Root.Orange")->GetMaterial();
  const float* color = orange->parameters[orange->getParameterIndexByName("color")].value;
  EXPECT_FLOAT_EQ(color[0], 1.0f);
  // The green byte 0x80 is 128, and 128 / 255 = 0.50196, hence the tolerance around 0.502.
  EXPECT_NEAR(color[1], 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(color[2], 0.0f);
  // The node itself is still created when its space is not found, so code using GetSpace has to
  // expect null even while the movie is shown.
  EXPECT_EQ(node<cGUIRVSpaceOwnerNode>(m, "Root.Lost")->GetSpace(), nullptr);
  EXPECT_EQ(logged("node 'Lost': the models have no scene node 'nowhere'"), 1u);
  m->Hide();
  // The node gives up its space on Hide. A pointer from GetSpace is to be fetched again after the
  // next Show.
  EXPECT_EQ(hidden->GetSpace(), nullptr);
}

TEST_F(GuiNodesTest, PlaneTextureStates) {
  // WithDefault and Own use quads with the same material "quad", yet the checks below find a
  // different texture on each, so a texture set on one plane must not show on the other.
  auto m = movie("planes.cfg",
                 "Root = { Class = cGUIRVModelNode File = nodes.rvm\n"
                 "  WithDefault = { Class = cGUIRVPlaneNode Plane = plane_a DefaultTextureName = default.rvt }\n"
                 "  Own = { Class = cGUIRVPlaneNode Plane = plane_b }\n"
                 "  NoSampler = { Class = cGUIRVPlaneNode Plane = bare DefaultTextureName = default.rvt }\n"
                 "}\n");
  auto* plane = node<cGUIRVPlaneNode>(m, "Root.WithDefault");
  auto* own = node<cGUIRVPlaneNode>(m, "Root.Own");
  m->Show();
  ASSERT_NE(plane->GetDefaultTexture()->GetTexture(), nullptr);
  EXPECT_EQ(plane->GetTextureState(), cGUIRVPlaneNode::TEXTURE_DEFAULT);
  EXPECT_EQ(sampled(*plane), plane->GetDefaultTexture()->GetTexture());
  EXPECT_EQ(own->GetTextureState(), cGUIRVPlaneNode::TEXTURE_OWN);
  Rv::Texture* icon = sampled(*own);
  ASSERT_NE(icon, nullptr);
  // Without a DefaultTextureName, the texture the material came with also serves as the default.
  EXPECT_EQ(own->GetDefaultTexture()->GetTexture(), icon);

  // A texture still loading: the default shows until the first Process
  // after it loaded.
  Rv::SharedPointer<TextureObject> picture(new TextureObject());
  // The texture object behind it has no pixels yet, which is how a picture still being loaded
  // looks to the plane.
  cGUIRVTexture late;
  late.Set(picture);
  plane->SetTexture(&late);
  m->Process(rvtest::GuiRig::kFrameTime);
  EXPECT_EQ(plane->GetTextureState(), cGUIRVPlaneNode::TEXTURE_DEFAULT);
  // The load is played by hand: create the pixels, attach them, register them with the repository,
  // then set the uploaded flag. The plane switches to the new texture in the Process that follows,
  // not at the moment the flag is set.
  auto* pixels = new Rv::PlaneTexture();
  pixels->createPixels(1, 1, Rv::PixelFormat::R8G8B8A8, 1);
  picture->SetTexture(pixels);
  Rv::bitmapRepository.add(*pixels, false);
  picture->m_Uploaded = true;
  m->Process(rvtest::GuiRig::kFrameTime);
  EXPECT_EQ(plane->GetTextureState(), cGUIRVPlaneNode::TEXTURE_CURRENT);
  EXPECT_EQ(sampled(*plane), pixels);

  // SetDefaultTexture(false) works once; with force it applies again.
  plane->SetDefaultTexture(false);
  EXPECT_EQ(sampled(*plane), plane->GetDefaultTexture()->GetTexture());
  Rv::EffectMaterial* material = plane->GetMaterial(0);
  const s32 sampler = material->getParameterIndexByName("textureSampler");
  // Writes the sampler behind the node's back. The node still believes the default is in place, so
  // the unforced call leaves the icon alone and only the forced one writes the default again.
  material->setParameterValue(sampler, icon);
  plane->SetDefaultTexture(false);
  EXPECT_EQ(sampled(*plane), icon);
  plane->SetDefaultTexture(true);
  EXPECT_EQ(sampled(*plane), plane->GetDefaultTexture()->GetTexture());

  // Hide and Show: the default again, the current one forgotten.
  plane->SetTexture(&late);
  m->Hide();
  // Hide puts back the texture the material had at first, the icon, rather than the default or the
  // current one. It is read through the material pointer kept from before the Hide.
  EXPECT_EQ(material->parameters[sampler].texture.get(), icon);
  m->Show();
  EXPECT_EQ(plane->GetTextureState(), cGUIRVPlaneNode::TEXTURE_DEFAULT);
  EXPECT_EQ(plane->GetCurrentTexture(), nullptr);

  // A material without "textureSampler": nothing changes, logged once.
  EXPECT_EQ(node<cGUIRVPlaneNode>(m, "Root.NoSampler")->GetMaterial(0)->getParameterIndexByName("alpha"), 0);
  EXPECT_EQ(logged("node 'NoSampler': material 0 of the plane has no \"textureSampler\"; its texture stays: 'bare'"),
            1u);
  // The movie has been shown twice by now, so one message in total also proves that the second
  // Show does not repeat it.
  EXPECT_EQ(logged("\"textureSampler\""), 1u);
  m->Hide();
  // The plane was given the address of this local, so the movie is hidden before the texture is
  // destroyed.
  late.Destroy();
}

TEST_F(GuiNodesTest, DummyLinkDrivesASceneNode) {
  auto m = movie("dummy.cfg",
                 "Root = { Class = cGUIRVModelNode File = nodes.rvm\n"
                 "  Link = { Class = cGUIDummyLinkNode DummyName = anchor }\n"
                 "}\n");
  m->Show();
  auto* link = node<cGUIDummyLinkNode>(m, "Root.Link");
  // A free-standing transformable that belongs to no scene or model, so its matrix can only come
  // from the link.
  Rv::Fp::Transformable driven;
  link->SetDrivenSpace(&driven);
  // The driven space is attached after Show; invalidating the root makes the next Process hand the
  // matrices down. The anchor's translation of 0.1 and 0.2 then arrives in elements 12 and 13.
  static_cast<cGUIRVModelNode*>(m->GetRoot())->InvalidateWorldMatrix();
  m->Process(rvtest::GuiRig::kFrameTime);
  EXPECT_FLOAT_EQ(driven.getWorldMatrix()[12], 0.1f);
  EXPECT_FLOAT_EQ(driven.getWorldMatrix()[13], 0.2f);
  m->Hide();
}

// --- Clip players and animation nodes.

TEST_F(GuiNodesTest, ClipPlayerLoopsFinishesAndInverts) {
  auto m = movie("clips.cfg",
                 "Root = { Class = cGUIRVModelNode File = nodes.rvm\n"
                 "  Anim = { Class = cGUIRVAnimNode File = clips.rva }\n"
                 "  Auto = { Class = cGUIRVAnimNode File = clips.rva AutoLoop = true ClipIndex = 1 "
                 "TimeCorrection = 2 }\n"
                 "}\n");
  m->Show();
  cGUIRVMovieNodeOwner handle;
  handle.Set(m, PureString("Root.Anim"));
  cGameGUIRVAnim& anim = *handle.AsAnim();
  ASSERT_EQ(anim.GetClipCount(), 2);
  // The rows run in order on one player and carry state along. The second row's SetLoop(false)
  // stays in force for all later ones, and without it the last row would wrap instead of
  // finishing.
  struct Row {
    const char* name;
    std::function<void()> play;
    // Forward: 1.9 + 0.3 = 2.2 overshoots clip a by 0.2 and wraps to 1.2; without loop, 1.0 + 0.6
    // + 0.6 = 2.2 stops at 2.0. Inverting a into b at 30 % enters b at the remaining 70 %: 2 + 0.7
    // * 2 = 3.4. Backward: a stopped clip starts from its end, 2.0 - 0.25 = 1.75, a playing one
    // from where it is, 1.4 - 0.1 = 1.3, and 4.0 - 3.0 = 1.0 stops at the start of b, 2.0.
    f32 time;
    // Running to an end clears both playing and reversed, so the last row expects reversed to be
    // false although the clip ran backward.
    bool playing, finished, reversed;
    // A finished clip is no longer active, hence kNoClip in both rows that run to an end. After
    // inverting one clip into another, the second is the active one.
    u8 clip;
  } const rows[] = {
      {"loop from 1.9 s by 0.3 s",
       [&] {
         anim.ActivateClip(0);
         anim.SetLoop(true);
         anim.SetPlaying(true);
         anim.SetTime(1.9f);
         anim.Update(0.3f);
       },
       1.2f, true, false, false, 0},
      {"once to the end",
       [&] {
         anim.SetLoop(false);
         anim.ActivateClip(0);
         anim.SetPlaying(true);
         anim.Update(0.6f);
         anim.Update(0.6f);
       },
       2.0f, false, true, false, cGameGUIRVAnim::kNoClip},
      {"a at 30 % inverted into b",
       [&] {
         anim.ActivateClip(0);
         anim.SetPlaying(true);
         anim.Update(0.3f);
         anim.InvertClip(0, 1);
       },
       3.4f, true, false, false, 1},
      {"reverted from the end",
       [&] {
         anim.SetPlaying(false);
         anim.InvertClip(0);
         anim.Update(0.25f);
       },
       1.75f, true, false, true, 0},
      {"reversed in place",
       [&] {
         anim.ActivateClip(0);
         anim.SetPlaying(true);
         anim.Update(0.4f);
         anim.InvertClip(0);
         anim.Update(0.1f);
       },
       1.3f, true, false, true, 0},
      {"reversed once to the start",
       [&] {
         anim.SetPlaying(false);
         anim.InvertClip(1);
         anim.Update(3.0f);
       },
       2.0f, false, true, false, cGameGUIRVAnim::kNoClip},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.play();
    EXPECT_NEAR(anim.GetTime(), row.time, 1e-5f);
    EXPECT_EQ(anim.IsPlaying(), row.playing);
    EXPECT_EQ(anim.IsFinished(), row.finished);
    EXPECT_EQ(anim.IsReversed(), row.reversed);
    EXPECT_EQ(anim.GetActiveClip(), row.clip);
  }
  // An auto-looping node plays clip 1 at twice the frame time.
  cGameGUIRVAnim& autoLoop = node<cGUIRVAnimNode>(m, "Root.Auto")->GetAnim();
  EXPECT_TRUE(autoLoop.IsPlaying() && autoLoop.IsLooping());
  // No frame has passed since Show, so clip b is still at its start: 2.0 + 0.25 * 2 = 2.5.
  m->Process(0.25f);
  EXPECT_NEAR(autoLoop.GetTime(), 2.5f, 1e-5f);
  m->Hide();
  EXPECT_FALSE(autoLoop.IsPlaying() || autoLoop.IsLooping());
  // A clip outside the animation changes nothing.
  anim.ActivateClip(7);
  EXPECT_EQ(logged("GUI animation: clip 7 is not one of its 2 clips; nothing played"), 1u);
}

TEST_F(GuiNodesTest, InertAnimationNodesAreLogged) {
  // Target names a model that the movie does not have, so there is nothing to animate and AutoLoop
  // must not start the player.
  auto m = movie("inert.cfg",
                 "Root = { Class = cGUIRVModelNode File = nodes.rvm\n"
                 "  Elsewhere = { Class = cGUIRVAnimNode File = clips.rva Target = other.rvm AutoLoop = true }\n"
                 "}\n");
  m->Show();
  EXPECT_FALSE(node<cGUIRVAnimNode>(m, "Root.Elsewhere")->GetAnim().IsPlaying());
  EXPECT_EQ(logged("node 'Elsewhere': no model to animate"), 1u);
  m->Hide();
  auto missing = movie("missing.cfg",
                       "Root = { Class = cGUIRVModelNode File = nodes.rvm\n"
                       "  Missing = { Class = cGUIRVAnimNode File = missing.rva AutoLoop = true }\n"
                       "}\n");
  missing->Show();
  // A frame on top of Show checks that the node with no animation survives updating and still logs
  // its message just once.
  missing->Process(rvtest::GuiRig::kFrameTime);
  EXPECT_FALSE(node<cGUIRVAnimNode>(missing, "Root.Missing")->GetAnim().IsPlaying());
  EXPECT_EQ(logged("node 'Missing': the animation File did not load; nothing plays: 'missing.rva'"), 1u);
  missing->Hide();
}

TEST_F(GuiNodesTest, MatrixAnimationsPlayToTheirBounds) {
  auto m = movie("slide.cfg", "Root = { Class = cGUIRVModelNode File = nodes.rvm }\n");
  m->Show();
  cGUIBasicModelAnimation slide;
  // Chosen so that halfway from the identity the translation is 1.23456 and -0.25, one value with
  // digits to cut and one without.
  Rv::Matrix_float to;
  to[12] = 2.46912f;
  to[13] = -0.5f;
  slide.Init(Rv::Matrix_float(), to);
  slide.SetTarget(m, static_cast<cGUIRVModelNode*>(m->GetRoot()));
  EXPECT_EQ(slide.GetUpperBound(), 1.0f);
  EXPECT_FALSE(slide.IsPlaying());

  slide.Seek(0.75f);
  // The speed is given as a magnitude and takes its sign from the direction: going from 0.75 down
  // to 0.25 makes it -2.
  slide.PlayTo(0.25f, 2.0f);
  EXPECT_EQ(slide.GetSpeed(), -2.0f);
  slide.Update(0.0f);
  EXPECT_EQ(slide.GetPosition(), 0.75f);
  slide.Update(0.1f);
  EXPECT_NEAR(slide.GetPosition(), 0.55f, 1e-6f);
  // 0.55 - 2 * 0.2 = 0.15 would pass the target, so the position is set to exactly 0.25 and
  // playing ends. That is why the next check can compare without a tolerance.
  slide.Update(0.2f);
  EXPECT_EQ(slide.GetPosition(), 0.25f);
  EXPECT_FALSE(slide.IsPlaying());
  slide.Seek(0.1f);
  slide.PlayTo(0.25f, 2.0f);
  // The same stop from below: 0.1 + 2 * 0.1 = 0.3 is held at 0.25.
  slide.Update(0.1f);
  EXPECT_EQ(slide.GetPosition(), 0.25f);
  EXPECT_FALSE(slide.IsPlaying());

  // Translations cut to hundredths toward zero: 1.23456 -> 1.23,
  // -0.25 stays.
  Rv::Matrix_float out;
  slide.Seek_(0.5f, out);
  EXPECT_FLOAT_EQ(out[12], 1.23f);
  EXPECT_FLOAT_EQ(out[13], -0.25f);
  slide.Reset();
  EXPECT_FALSE(slide.GetTarget().IsValid());
  m->Hide();
}

// --- Text nodes.

TEST_F(GuiNodesTest, TextNodesShowTheirTexts) {
  // Several nodes share rect_c on purpose: only the measures of their layouts are compared here
  // and no frame is drawn.
  auto m = movie("texts.cfg",
                 "Root = { Class = cGUIRVModelNode File = nodes.rvm Abstract = true\n"
                 "  Upper = { Class = cGUIRVStaticTextNode Rectangle = rect_l Text = ete ToUpperCase = true "
                 "Font = f.fnt FontSize = 12 }\n"
                 "  Capitals = { Class = cGUIRVStaticTextNode Rectangle = rect_c Text = ETE FontSize = 12 }\n"
                 "  Lower = { Class = cGUIRVStaticTextNode Rectangle = rect_r Text = ete FontSize = 12 }\n"
                 "  Narrow = { Class = cGUIRVStaticTextNode Rectangle = rect_narrow Text = long FontSize = 40 }\n"
                 "  Flip12 = { Class = cGUIRVStaticTextNode Rectangle = rect_c Text = long FontSize = 12 }\n"
                 "  Dynamic = { Class = cGUIRVDynamicTextNode Rectangle = rect_c Alpha = 0.75 RenderPriority = 0 }\n"
                 "  Group = { Class = cGUIRVTextGroupNode Rectangle = rect_c\n"
                 "    First = { Class = cGUIRVSubTextNode OffsetX = 0 SizeX = 0.5 }\n"
                 "    Second = { Class = cGUIRVSubTextNode OffsetX = 0.5 SizeX = 0.5 }\n"
                 "  }\n"
                 "  Typo = { Class = cGUIRVDynamicTextNode Rectangle = rect_c Font = nofont.fnt MaterialIndex = 3 }\n"
                 "}\n");
  m->Show();
  m->Process(rvtest::GuiRig::kFrameTime);
  // The handle lives only for the call, but the text object it returns belongs to the shown movie.
  // Such a pointer must not be used after Hide, when the node lets the object go.
  const auto text = [&](const char* path) {
    cGUIRVMovieNodeOwner handle;
    handle.Set(m, PureString(path));
    return handle.AsText();
  };
  cRenderableTextObject* upper = text("Root.Upper");
  ASSERT_NE(upper, nullptr);
  // Upper-cased "été" lays out as "ÉTÉ", not as "été".
  EXPECT_GT(upper->TextInfo().m_Width, 0.0f);
  // Widths are compared between nodes rather than with fixed numbers, so the test does not depend
  // on the font's exact metrics.
  EXPECT_FLOAT_EQ(upper->TextInfo().m_Width, text("Root.Capitals")->TextInfo().m_Width);
  EXPECT_NE(upper->TextInfo().m_Width, text("Root.Lower")->TextInfo().m_Width);
  // Only 12 fits the narrow box (40, 38 ... down to 12): laid out as at
  // 12 in a wide box.
  EXPECT_FLOAT_EQ(text("Root.Narrow")->TextInfo().m_Width, text("Root.Flip12")->TextInfo().m_Width);
  EXPECT_FLOAT_EQ(text("Root.Narrow")->TextInfo().m_Height, text("Root.Flip12")->TextInfo().m_Height);
  // A dynamic text: font's own size, alpha, the material's priority (5).
  auto* dynamic = node<cGUIRVDynamicTextNode>(m, "Root.Dynamic");
  // The config gives no FontSize for this node, so the font's own height is used.
  EXPECT_EQ(text("Root.Dynamic")->Size(), dynamic->GetFont()->m_Height);
  // As with the space owner Keep, a RenderPriority of 0 means taking the material's and
  // remembering it.
  EXPECT_GT(dynamic->m_RenderPriority, 0);
  EXPECT_EQ(dynamic->m_RenderPriority, s32(text("Root.Dynamic")->Material()->renderPriority));
  EXPECT_EQ(dynamic->m_SelectionAlpha, 0.75f);
  // The group's sub-texts in order, left half then right half.
  cRenderableTextObject* first = text("Root.Group.First");
  cRenderableTextObject* second = text("Root.Group.Second");
  ASSERT_TRUE(first && second);
  // Both sizes and offsets are fractions of the 0.6 wide rectangle: 0.5 * 0.6 = 0.3 for the width
  // of a half and for the distance between the two.
  EXPECT_NEAR(first->BoxWidth(), 0.3f, 1e-5f);
  EXPECT_NEAR(second->OffsetX() - first->OffsetX(), 0.3f, 1e-5f);
  // The typo: font 0 and text material 0, each logged.
  EXPECT_EQ(node<cGUIRVDynamicTextNode>(m, "Root.Typo")->GetFontIndex(), 0);
  // Neither mistake in the config keeps the text from being made.
  EXPECT_NE(text("Root.Typo"), nullptr);
  EXPECT_EQ(logged("node 'Typo': the GUI has no font of that name; font 0 stands in: 'nofont.fnt'"), 1u);
  EXPECT_EQ(logged("node 'Typo': the MaterialIndex is beyond the MaterialLib; entry 0 is used for 'Typo'"), 1u);
  // Hidden, no text object; shown again, one from the pool.
  m->Hide();
  EXPECT_EQ(text("Root.Upper"), nullptr);
  EXPECT_EQ(node<cGUIRVDynamicTextNode>(m, "Root.Dynamic")->GetTextObject(), nullptr);
  // A text made invisible stays so through Show and its first text.
  cGUIRVMovieNodeOwner handle;
  handle.Set(m, PureString("Root.Dynamic"));
  // The node has no text object at this point, so the node itself must remember the wish and apply
  // it to the object that the next Show brings.
  handle.Hide();
  m->Show();
  ASSERT_NE(handle.AsText(), nullptr);
  EXPECT_FALSE(handle.AsText()->Renderable().isVisible());
  handle.Show();
  EXPECT_TRUE(handle.AsText()->Renderable().isVisible());
  m->Hide();
}

// "Ab" left, centre and right aligned on three rectangles 0.6 wide, one
// pixel per hundredth of a unit.
TEST_F(GuiNodesTest, ThreeAlignedTextsAreDrawn) {
  // HAlign 4, 2 and 5 are the left, centre and right cases. Left and Centre show "Ab" and Right
  // shows "cd"; only Centre has a Color, so a colour leaking to its neighbours would change the
  // image.
  auto m = movie("drawn.cfg",
                 "Root = { Class = cGUIRVModelNode File = nodes.rvm Abstract = true\n"
                 "  Left = { Class = cGUIRVStaticTextNode Rectangle = rect_l Text = ab VAlign = 2 HAlign = 4 "
                 "Alpha = 1 FontSize = 12 }\n"
                 "  Centre = { Class = cGUIRVStaticTextNode Rectangle = rect_c Text = ab VAlign = 2 HAlign = 2 "
                 "Alpha = 1 FontSize = 12 Color = 0xFF8000 }\n"
                 "  Right = { Class = cGUIRVStaticTextNode Rectangle = rect_r Text = cd VAlign = 2 HAlign = 5 "
                 "Alpha = 1 FontSize = 12 }\n"
                 "}\n");
  m->Show();
  m->Process(rvtest::GuiRig::kFrameTime);
  // The cast is unchecked and rests on the preinit config, whose first and only font is of type
  // RV.
  auto* font = static_cast<GUI::cGUIRVFont*>(lib().GetFontStorage().GetFont(0));
  // The camera sees 0.64 units, so 64 pixels make 0.01 units each. The rectangles span columns 2
  // to 62, and from the top rows 4 to 20, 24 to 40 and 44 to 60. Changing the camera, a rectangle
  // or the font changes the golden image.
  EXPECT_TRUE(rvtest::matchesGolden("gui_text_nodes",
                                    rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics, font),
                                    64, 64, 8));
  m->Hide();
}

}  // namespace
