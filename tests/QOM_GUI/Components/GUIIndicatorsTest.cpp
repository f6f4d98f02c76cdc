// The page indicators and the scroll-bar indicator in the GUI rig: made by
// class name and driven through their interface, with the dot's place and
// size pose, its leave / enter / idle clips and its drag, the bar's
// colours and drag to a page, the page numbers' selection, and the scroll
// bar's thumb length and place; the mended rows (no colour table, a thumb
// as long as its bar); a thousand frames of an indicator following a
// dragged scroll bar without an allocation.
#include "QOM_GUI/Components/GUIIndicators.h"

#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "IndicatorMovies.h"
#include "QomGuiTestSupport.h"
#include "Game/PlatformFunctions.h"

#include "GUI/RTISystem/RTIProperties.h"
#include "rv/Rvp.h"
#include "rv/scene/Model.h"
#include "rv/scene/Space.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Animation.h"
#include "support/AllocationCounter.h"
#include "support/GuiFinger.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
constexpr f32 kFrame = 1.0f / 60.0f;

// A scroll target whose range and position the case sets; positions the
// bar gives are passed on to an indicator (when given) over 4 pages.
struct Target final : cGUIScrollBar::cScrollableInterface {
  void SetScrollPos(f32 p) override {
    position = p;
    if (follower) follower->SetPosition(p * 4.0f, 4.0f);
  }
  f32 GetScrollPos() const override { return position; }
  f32 GetScrollRangeSize() const override { return range; }
  bool IsEnabled() const override { return enabled; }
  void OnNext() override {}
  void OnPrev() override {}
  f32 position = 0;
  f32 range = 2;
  bool enabled = true;
  cIndicatorInterface* follower = nullptr;
};

// A scroll-bar indicator's node below Root, its bar on that rectangle.
std::string scrollNode(const std::string& area) {
  return "  Scroll = { Class = cGUIRVGroupNode\n    Area = { Class = cGUIRVRectangleAreaNode Rectangle = " + area +
         " }\n    Indicator = { Class = cGUIRVModelNode File = dot.rvm PosDummy = mark\n"
         "      Anim = { Class = cGUIRVAnimNode File = dot.rva }\n"
         "      SizeAnim = { Class = cGUIRVAnimNode File = size.rva } } }\n";
}

class GuiIndicatorsTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("gui_indicators")) return;
    s_rig->addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
    for (const auto& [path, bytes] : qomtest::indicatorFiles(s_dir)) s_rig->addFile(path, bytes);
    s_rig->addFile("gui/gfx/sel.rva", qomtest::animationFile(s_dir, "sel", "length 10\nrate 10\nloop 0\n"));
    s_rig->initialize();
  }
  void TearDown() override {
    m_group.Deactivated();
    for (auto& m : m_movies) {
      if (m->IsShown()) m->Hide();
    }
    rvtest::GuiMovieSuite::TearDown();
  }

  // A movie of ind.rvm with these nodes below Root, shown.
  Rv::SharedPointer<cGUIRVMovie> shown(const std::string& name, const std::string& nodes) {
    auto m = movie(name, "Root = { Class = cGUIRVModelNode File = ind.rvm\n" + nodes + "}\n");
    m->Show();
    m_movies.push_back(m);
    return m;
  }
  // The component of that class made by name, on the node, in the group.
  template <class T>
  T* make(const char* className, const Rv::SharedPointer<cGUIRVMovie>& m, const char* path) {
    cObjectPtr object = cClassRTIRegistry::GetInstance().GetClass(PureString(className))->CreateObject();
    T* component = CastObject<T>(object);
    EXPECT_NE(component, nullptr) << className;
    component->SetNode(m, PureString(path));
    m_group.AddComponent(component);
    return component;
  }
  static cIndicatorInterface& face(cBasicGUIComponent* component) {
    cObjectPtr object(component, component->GetClass());
    cIndicatorInterface* found = object.GetInterface<cIndicatorInterface>();
    EXPECT_NE(found, nullptr);
    return *found;
  }
  // A scroll-bar indicator on Root.Scroll following the target, active
  // with the group.
  cMETROScrollBarComponent* activeBar(const Rv::SharedPointer<cGUIRVMovie>& m, Target& target) {
    auto* bar = new cMETROScrollBarComponent(&m_group, m, PureString("Root.Scroll"), 5);
    m_group.PostInitialize();
    bar->SetTarget(&target);
    m_group.Activate();
    return bar;
  }
  // The component gone, the movie hidden (the next case's bar has its own).
  void drop(cBasicGUIComponent* component, const Rv::SharedPointer<cGUIRVMovie>& m) {
    m_group.Deactivated();
    m_group.RemoveComponent(component);
    delete component;
    m->Hide();
  }
  void frames(const Rv::SharedPointer<cGUIRVMovie>& m, int n) {
    for (int i = 0; i < n; ++i) {
      m->Process(kFrame);
      m_group.Update(kFrame);
    }
  }
  // The model node's placed root (x and y of its world matrix).
  static Rv::Matrix_float placed(const Rv::SharedPointer<cGUIRVMovie>& m, const char* path) {
    m->GetRoot()->ValidateWorldMatrix();
    cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(m->GetNode(PureString(path)));
    if (!model || !model->GetModel() || !model->GetModel()->root()) {
      ADD_FAILURE() << "no model at " << path;
      return {};
    }
    return model->GetModel()->root()->getWorldMatrix();
  }
  // The node's own visibility (the movie stays shown).
  static bool visible(const cGUIRVMovieNodeOwner& handle) { return handle.GetNode() && handle.GetNode()->IsVisible(); }
  static cGameGUIRVAnim& anim(const cGUIRVMovieNodeOwner& handle) { return *handle.AsAnim(); }
  static std::string clipName(const cGameGUIRVAnim& a) {
    if (a.GetActiveClip() == cGameGUIRVAnim::kNoClip) return "";
    const PureString name = a.GetAnimation()->clips()[a.GetActiveClip()].name();
    return std::string(name.data(), size_t(name.length()));
  }

  GUI::cGUIComponentGroup m_group;
  std::vector<Rv::SharedPointer<cGUIRVMovie>> m_movies;
};

TEST_F(GuiIndicatorsTest, RegisteredWithTheirInterface) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  cClassRTIBase* face = registry.GetClass(PureString("cIndicatorInterface"));
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(face->IsCreatable());
  for (const char* name : {"cIndicatorHandlerComponent", "cCircleIndicatorHandlerComponent",
                           "cWIIUIndicatorHandlerComponent", "cQB3IndicatorHandlerComponent"}) {
    SCOPED_TRACE(name);
    cClassRTIBase* rti = registry.GetClass(PureString(name));
    ASSERT_NE(rti, nullptr);
    EXPECT_TRUE(rti->IsCreatable());
    EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString("cBasicGUIComponent"))));
    cObjectPtr object = rti->CreateObject();
    EXPECT_NE(object.GetInterface<cIndicatorInterface>(), nullptr);
    rti->DestroyObject(object);
  }
  cClassRTIBase* bar = registry.GetClass(PureString("cMETROScrollBarComponent"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsCreatable());
  EXPECT_TRUE(bar->IsInstanceOf(registry.GetClass(PureString("cGUIScrollBar"))));
}

// --- Dot indicator.

TEST_F(GuiIndicatorsTest, DotSitsOnItsSlotWithTheSizePose) {
  auto m = shown("dots.cfg", qomtest::markerIndicatorNode("Dots", "bar2", "mark", false));
  auto* dots = make<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", m, "Root.Dots");
  m_group.PostInitialize();
  cIndicatorInterface& face = this->face(dots);
  // The node (a group: its children) is hidden until it has pages.
  EXPECT_FALSE(visible(dots->GetIndicator()));
  struct Row {
    int pages;
    int page;
    f32 x;
    f32 pose;  // SizeAnim's time
  };
  const Row rows[] = {
      {4, 0, -0.75f, 50.0f / 30}, {4, 3, 0.75f, 50.0f / 30}, {10, 0, -0.9f, 34.0f / 30}, {10, 9, 0.9f, 34.0f / 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.pages << " pages, page " << row.page);
    // Given while inactive, shown at the activation.
    face.Deactivated();
    face.SetSize(row.pages);
    face.SetSelected(row.page);
    face.Activate();
    EXPECT_TRUE(visible(dots->GetIndicator()));
    EXPECT_NEAR(placed(m, "Root.Dots.Indicator")[12], row.x, 1e-5f);
    EXPECT_NEAR(anim(dots->GetSizeAnim()).GetTime(), row.pose, 1e-5f);
    EXPECT_EQ(clipName(anim(dots->GetAnim())), "idle");
    EXPECT_TRUE(anim(dots->GetAnim()).IsLooping());
  }
  // One page: nothing to show.
  face.SetSize(1);
  EXPECT_FALSE(visible(dots->GetIndicator()));
  // A page beyond the count hides the dot.
  face.SetSize(4);
  face.Deactivated();
  face.SetSelected(7);
  face.Activate();
  EXPECT_FALSE(visible(dots->GetIndicator()));
}

TEST_F(GuiIndicatorsTest, DotLeavesEntersAtTheNewPageAndLoops) {
  auto m = shown("dots2.cfg", qomtest::markerIndicatorNode("Dots", "bar2", "mark", false));
  auto* dots = make<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", m, "Root.Dots");
  m_group.PostInitialize();
  cIndicatorInterface& face = this->face(dots);
  face.SetSize(4);
  face.SetSelected(0);
  m_group.Activate();
  face.Activate();
  face.SetSelected(3);
  EXPECT_EQ(dots->GetState(), cIndicatorHandlerComponent::kLeaving);
  EXPECT_EQ(clipName(anim(dots->GetAnim())), "leave");
  EXPECT_NEAR(placed(m, "Root.Dots.Indicator")[12], -0.75f, 1e-5f);  // still at the old page
  // The leave clip is 0.2 s: 12 frames, then the dot enters at page 3.
  std::vector<std::string> clips;
  for (int i = 0; i < 40; ++i) {
    frames(m, 1);
    const std::string clip = clipName(anim(dots->GetAnim()));
    if (clips.empty() || clips.back() != clip) clips.push_back(clip);
  }
  EXPECT_EQ(clips, (std::vector<std::string>{"leave", "enter", "idle"}));
  EXPECT_EQ(dots->GetState(), cIndicatorHandlerComponent::kIdle);
  EXPECT_NEAR(placed(m, "Root.Dots.Indicator")[12], 0.75f, 1e-5f);
}

TEST_F(GuiIndicatorsTest, DotFollowsADrag) {
  auto m = shown("dots3.cfg", qomtest::markerIndicatorNode("Dots", "bar2", "mark", false));
  auto* dots = make<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", m, "Root.Dots");
  m_group.PostInitialize();
  cIndicatorInterface& face = this->face(dots);
  face.SetSize(4);
  face.SetSelected(1);
  face.Activate();
  struct Row {
    f32 position;
    f32 x;
    const char* clip;
    f32 share;  // of the clip's length (-1: playing)
  };
  // Width 2, slot 0.5: f = position / 2 of the bar.
  const Row rows[] = {
      {0.0f, -0.75f, "enter", 0.5f},  // before the first centre (0.25): half into "enter"
      {0.25f, -0.75f, "enter", 0.75f},
      {2.0f, 0.0f, "idle", -1},       // the dot follows the finger
      {4.0f, 0.75f, "leave", 0.5f},   // beyond the last centre
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    face.SetPosition(row.position, 4.0f);
    EXPECT_EQ(dots->GetState(), cIndicatorHandlerComponent::kDragging);
    EXPECT_NEAR(placed(m, "Root.Dots.Indicator")[12], row.x, 1e-5f);
    cGameGUIRVAnim& a = anim(dots->GetAnim());
    EXPECT_EQ(clipName(a), row.clip);
    if (row.share >= 0) {
      EXPECT_FALSE(a.IsPlaying());
      EXPECT_NEAR((a.GetTime() - a.GetClipStart()) / (a.GetClipEnd() - a.GetClipStart()), row.share, 1e-4f);
    } else {
      EXPECT_TRUE(a.IsPlaying());
    }
    EXPECT_NEAR(anim(dots->GetSizeAnim()).GetTime(), 50.0f / 30, 1e-5f);
  }
  // Dragging ignores a page change until the next activation.
  face.SetSelected(2);
  EXPECT_EQ(dots->GetSelected(), 1);
  face.Activate();
  face.SetSelected(2);
  EXPECT_EQ(dots->GetSelected(), 2);
}

// --- Circle indicator.

TEST_F(GuiIndicatorsTest, CircleTurnsToThePageAndShowsItAfterLoading) {
  auto m = shown("circle.cfg",
                 "  Circle = { Class = cGUIRVGroupNode\n"
                 "    Indicator = { Class = cGUIRVModelNode File = dot.rvm PosDummy = mark\n"
                 "      Anim = { Class = cGUIRVAnimNode File = dot.rva } }\n"
                 "    Loading = { Class = cGUIRVModelNode File = dot.rvm PosDummy = mark_low\n"
                 "      Anim = { Class = cGUIRVAnimNode File = dot.rva } } }\n");
  auto* circle = make<cCircleIndicatorHandlerComponent>("cCircleIndicatorHandlerComponent", m, "Root.Circle");
  m_group.PostInitialize();
  cIndicatorInterface& face = this->face(circle);
  face.SetSize(4);
  face.SetSelected(1);
  m_group.Activate();
  face.Activate();
  // A quarter of the circle's clip (0.8 s), turned a quarter clockwise.
  cGUIRVMovieNodeOwner segment;
  segment.Set(m, PureString("Root.Circle.Indicator.Anim"));
  EXPECT_NEAR(segment.AsAnim()->GetTime(), 0.2f, 1e-5f);
  Rv::Matrix_float turned = placed(m, "Root.Circle.Indicator");
  EXPECT_NEAR(turned[0], 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(turned[1]), 1.0f, 1e-5f);
  EXPECT_FALSE(visible(circle->GetLoading()));
  // Loading on, then off before the loading-in clip ends: out at once;
  // the page given meanwhile shows once the clip ran out.
  face.SetLoading(true);
  EXPECT_EQ(circle->GetState(), cCircleIndicatorHandlerComponent::kLoadingIn);
  EXPECT_FALSE(visible(circle->GetIndicator()));
  EXPECT_TRUE(visible(circle->GetLoading()));
  frames(m, 3);
  face.SetSelected(2);
  face.SetLoading(false);
  EXPECT_EQ(circle->GetState(), cCircleIndicatorHandlerComponent::kLoadingOut);
  EXPECT_EQ(clipName(anim(circle->GetLoadingAnim())), "leave");
  frames(m, 20);
  EXPECT_EQ(circle->GetState(), cCircleIndicatorHandlerComponent::kPage);
  EXPECT_FALSE(visible(circle->GetLoading()));
  EXPECT_TRUE(visible(circle->GetIndicator()));
  turned = placed(m, "Root.Circle.Indicator");
  EXPECT_NEAR(turned[0], -1.0f, 1e-5f);  // half a turn for page 2 of 4
}

// --- Bar indicator.

class GuiBarIndicatorTest : public GuiIndicatorsTest {
 protected:
  // A phone's holder whose colors.cfg holds the colours; a tablet's,
  // whose package is missing, has none.
  static std::unique_ptr<cQOMGUIParamHolder> holderWith(const char* colors) {
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    const int saved = applePlatform;
    applePlatform = colors ? 1 : 0;
    if (colors) {
      const std::vector<u8> package = qomtest::guiPackage({{"preinit.cfg", "\n"}, {"colors.cfg", colors}});
      s_rig->addFile("gui_cfg_iphone.rvp", std::string(package.begin(), package.end()));
    }
    auto holder = std::make_unique<cQOMGUIParamHolder>();
    applePlatform = saved;
    return holder;
  }
  static std::array<f32, 3> colourOf(Rv::EffectMaterial* material) {
    if (!material) return {-1, -1, -1};
    const float* v = material->parameters[material->getParameterIndexByName("color")].value;
    return {v[0], v[1], v[2]};
  }
};

TEST_F(GuiBarIndicatorTest, PanelsTakeTheColoursFromTheSelectedPageOn) {
  const auto holder = holderWith("Colors = [ 0xFF0000 0x00FF00 0x0000FF ]\n");
  ASSERT_EQ(holder->GetColors().count(), 3);
  auto m = shown("bar.cfg", qomtest::markerIndicatorNode("Bar", "bar2", "mark", true, 3));
  auto* bar = make<cWIIUIndicatorHandlerComponent>("cWIIUIndicatorHandlerComponent", m, "Root.Bar");
  m_group.PostInitialize();
  ASSERT_EQ(bar->GetColorNodeCount(), 3);
  cIndicatorInterface& face = this->face(bar);
  face.SetSize(5);
  face.SetSelected(4);
  face.Activate();
  const std::array<f32, 3> red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
  // m = 3: the panel colour 4 mod 3 = 1, the nodes 1, 2, 0.
  EXPECT_EQ(colourOf(bar->GetPanel().AsMaterial(0)), green);
  EXPECT_EQ(colourOf(bar->GetColorNode(0).AsMaterial(0)), green);
  EXPECT_EQ(colourOf(bar->GetColorNode(1).AsMaterial(0)), blue);
  EXPECT_EQ(colourOf(bar->GetColorNode(2).AsMaterial(0)), red);
  // ColorAnim at frame size - 1, the marker like the dot (pose at least 5).
  EXPECT_NEAR(anim(bar->GetColorAnim()).GetTime(), 4.0f / 30, 1e-5f);
  EXPECT_NEAR(placed(m, "Root.Bar.Indicator")[12], 0.8f, 1e-5f);
  EXPECT_NEAR(anim(bar->GetSizeAnim()).GetTime(), 40.0f / 30, 1e-5f);

  // A drag selects the page under it: 4 pages, the extent's end is page 3.
  face.SetSize(4);
  struct Row {
    f32 position;
    s8 page;
  };
  for (const Row& row : {Row{4, 3}, Row{0, 0}, Row{1.5f, 1}, Row{2.5f, 2}, Row{2.0f, 2}, Row{1.0f, 0}}) {
    face.SetPosition(row.position, 4);
    EXPECT_EQ(bar->GetSelected(), row.page) << row.position;
  }
  EXPECT_EQ(clipName(anim(bar->GetAnim())), "leave");
  // A drag over no extent selects nothing new.
  face.SetPosition(1, 0);
  EXPECT_EQ(bar->GetSelected(), 0);
}

TEST_F(GuiBarIndicatorTest, WithoutColoursThePanelsKeepTheirs) {
  const auto holder = holderWith(nullptr);
  ASSERT_EQ(holder->GetColors().count(), 0);
  auto m = shown("bar2.cfg", qomtest::markerIndicatorNode("Bar", "bar2", "mark", true, 2));
  auto* bar = make<cWIIUIndicatorHandlerComponent>("cWIIUIndicatorHandlerComponent", m, "Root.Bar");
  m_group.PostInitialize();
  cIndicatorInterface& face = this->face(bar);
  const std::array<f32, 3> panel = colourOf(bar->GetPanel().AsMaterial(0));
  const std::array<f32, 3> node = colourOf(bar->GetColorNode(1).AsMaterial(0));
  face.SetSize(3);
  face.SetSelected(2);
  face.Activate();
  face.SetSelected(1);
  EXPECT_EQ(colourOf(bar->GetPanel().AsMaterial(0)), panel);
  EXPECT_EQ(colourOf(bar->GetColorNode(1).AsMaterial(0)), node);
  EXPECT_EQ(bar->GetSelected(), 1);
}

// --- Page numbers.

TEST_F(GuiIndicatorsTest, PageNumbersFollowThePosition) {
  std::string numbers = "  Buttons = { Class = cGUIRVGroupNode\n"
                        "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = numbers }\n";
  for (int i = 1; i <= 3; ++i) {
    numbers += "    ButtonNumber0" + std::to_string(i) +
               " = { Class = cGUIRVGroupNode\n"
               "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = vbar04 }\n"
               "      SelectionAnim = { Class = cGUIRVAnimNode File = sel.rva } }\n";
  }
  auto m = shown("pages.cfg", numbers + "  }\n");
  auto* pages = make<cQB3IndicatorHandlerComponent>("cQB3IndicatorHandlerComponent", m, "Root.Buttons");
  m_group.PostInitialize();
  // Three numbers and the area layout joined the group, with their ids.
  EXPECT_EQ(m_group.GetComponentCount(), 5);
  for (s32 id : {998, 997, 996, 999}) EXPECT_NE(m_group.GetComponent(id), nullptr) << id;
  EXPECT_EQ(pages->GetNumber(0)->GetId(), 998);
  EXPECT_EQ(pages->GetNumber(0)->GetLayer(), nullptr);
  cIndicatorInterface& face = this->face(pages);
  face.SetSize(3);
  face.SetSelected(2);
  EXPECT_EQ(pages->GetSize(), 3);
  EXPECT_EQ(pages->GetSelected(), 2);
  m_group.Activate();
  const auto shares = [&] {
    std::vector<f32> out;
    for (s32 i = 0; i < 3; ++i) {
      cGUIRVMovieNodeOwner sel;
      sel.Set(m, PureString(("Root.Buttons.ButtonNumber0" + std::to_string(i + 1) + ".SelectionAnim").c_str()));
      const cGameGUIRVAnim& a = *sel.AsAnim();
      out.push_back(std::round(a.GetTime() / a.GetClipEnd() * 1000) / 1000);
    }
    return out;
  };
  face.SetPosition(1.5f, 3);
  EXPECT_EQ(shares(), (std::vector<f32>{0, 1, 0}));
  face.SetPosition(0.75f, 3);
  EXPECT_EQ(shares(), (std::vector<f32>{0.75f, 0.25f, 0}));
}

// --- Scroll-bar indicator.

TEST_F(GuiIndicatorsTest, ScrollBarThumbLengthAndPlace) {
  struct Row {
    const char* area;
    f32 range;
    f32 thumb;      // drawn length
    f32 top, end;   // the centre at positions 0 and 1
    bool visible;
  };
  const Row rows[] = {
      {"vbar4", 2, 2, 1, -1, true},
      {"vbar4", 20, 0.5f, 1.9f, -1.9f, true},  // L = 0.2 places it, 0.5 is drawn
      {"vbar40", 2, 5, 17.5f, -17.5f, true},   // the cap
      {"vbar4", 1, 0, 1.5f, -1.5f, false},     // everything visible: L = r = 1, hidden
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.area << " r " << row.range);
    auto m = shown("scroll" + std::to_string(n++) + ".cfg", scrollNode(row.area));
    Target target;
    target.range = row.range;
    cMETROScrollBarComponent* bar = activeBar(m, target);
    EXPECT_EQ(bar->IsShown(), true);
    EXPECT_NEAR(bar->GetThumbLength(), row.thumb, 1e-5f);
    if (row.visible) EXPECT_NEAR(anim(bar->GetSizeAnim()).GetTime(), row.thumb * 100 / 30, 1e-4f);
    EXPECT_EQ(visible(bar->GetIndicator()), row.visible);
    EXPECT_NEAR(placed(m, "Root.Scroll.Indicator")[13], row.top, 1e-4f);
    target.position = 1;
    frames(m, 1);
    EXPECT_NEAR(placed(m, "Root.Scroll.Indicator")[13], row.end, 1e-4f);
    // The base's touch area is the bar's.
    EXPECT_EQ(bar->GetBar().GetNode(), bar->GetArea().GetNode());
    m_group.Deactivate();
    m_group.Deactivated();
    EXPECT_FALSE(visible(bar->GetIndicator()));
    drop(bar, m);
  }
}

TEST_F(GuiIndicatorsTest, ScrollBarWithoutRoomToSlideMapsTouchesToTheTop) {
  struct Row {
    const char* area;
    f32 range;
    f32 touch;  // with no touch on the area (its value 0)
  };
  // 0.4 high with r 1.5: the thumb is drawn 0.5 long, longer than the bar.
  for (const Row& row : {Row{"vbar4", 2, 0.5f}, Row{"vbar04", 1.5f, 0.0f}}) {
    auto m = shown(std::string("slide_") + row.area + ".cfg", scrollNode(row.area));
    Target target;
    target.range = row.range;
    cMETROScrollBarComponent* bar = activeBar(m, target);
    const f32 t = bar->GetTouchPosFromArea();
    EXPECT_FALSE(std::isnan(t));
    EXPECT_NEAR(t, row.touch, 1e-5f) << row.area;
    drop(bar, m);
  }
}

TEST_F(GuiIndicatorsTest, AThousandFramesOfAnIndicatorFollowingADraggedBarAllocateNothing) {
  auto m = shown("follow.cfg",
                 qomtest::markerIndicatorNode("Dots", "bar2", "mark", false) + scrollNode("vbar4"));
  auto* dots = make<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", m, "Root.Dots");
  auto* bar = new cMETROScrollBarComponent(&m_group, m, PureString("Root.Scroll"), 5);
  Target target;
  target.follower = &face(dots);
  m_group.PostInitialize();
  face(dots).SetSize(4);
  bar->SetTarget(&target);
  m_group.Activate();
  frames(m, 5);
  rvtest::Finger<cGUIScrollBarTouchArea> finger{bar->GetTouchArea()};
  finger.down(0, 1.5f);
  frames(m, 2);
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) {
    const f32 y = 1.5f - 3.0f * f32(i % 200) / 200.0f;
    finger.move(0, y, GUI::sGestureData::kVertical);
    frames(m, 1);
  }
  EXPECT_EQ(counter.stop(), 0);
  finger.up();
  // The drag reached the target and the dot.
  EXPECT_GT(target.position, 0.5f);
  EXPECT_EQ(dots->GetState(), cIndicatorHandlerComponent::kDragging);
}

}  // namespace
