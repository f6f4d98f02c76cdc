/*
 * Shows three online boards, one per category, as lists that turn on a horizontal dial, with a
 * table switch and a score filter above them. Tables and filters are pushed into three lasting
 * data objects, while the dial reports which categories are in view and the screen lends each a
 * list box from a pool, poses it and names the centred one. The two share the active list array,
 * the centred category and the switching flag, which blocks further steps until the scroll has
 * finished. Building comes first, then the data objects and animation targets, then activation; a
 * configuration refused while building turns the later entry points into little more than calls to
 * the base.
 */
#include "QOM_GUI/Screens/LBScreen.h"

#include "Game/DisplayManager.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/TableSwitch.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "rv/EmbeddedString.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cLBScreenDialSwitch, "cLBScreenDialSwitch") {}
GUI_REGISTER(cLBScreen, "cLBScreen") {
  GUI_PROP(Type);
  r.Setter("DataRow", &Self::SetDataRow);
  r.Setter("Indicator", &Self::SetIndicator);
  r.Setter("ScrollBar", &Self::SetScrollBar);
  r.Setter("TableSwitch", &Self::SetTableSwitch);
}

using Rv::PureString;
using Rv::PureUcs2;

namespace {

// Indexed by category, in the same order as m_Data and the boards array in OnTableChanged; a
// reordering must touch all three.
constexpr const char* kCategoryKeys[cLBScreen::kCategoryCount] = {"LBMODESINGLE", "LBMODEARCADE", "LBMODEWIZARD"};
// Indexed by the filter value itself, not by the position in m_Filters.
constexpr const char* kFilterKeys[] = {"SCOREBOARD_OVERALL", "LBMYSELF", "LBFRIENDS", "MY_COUNTRY"};
constexpr s32 kFilterKeyCount = s32(sizeof(kFilterKeys) / sizeof(kFilterKeys[0]));
// Button codes.
constexpr s32 kFilterButton = 3;
constexpr s32 kTurnLeftButton = 28;
constexpr s32 kTurnRightButton = 29;
constexpr s32 kListUpButton = 30;
constexpr s32 kListDownButton = 31;
// A bit mask: OnButtonEvent leaves every event whose m_Kind has this bit unhandled.
constexpr u16 kIgnoredKind = 2;

// A null key, which the name getters pass for a number out of range, gives the holder's empty
// text; before a parameter holder exists the result is an empty string.
PureUcs2 TextOfKey(const char* key) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (!holder) return PureUcs2();
  return key ? holder->GetText(PureString(key)) : holder->GetEmptyText();
}

void PlaySound(s32 slot) {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

// An empty name gives null without asking the registry.
cClassRTIBase* FindClass(const PureString& name) {
  return name.isEmpty() ? nullptr : cClassRTIRegistry::GetInstance().GetClass(name);
}

}  // namespace

// --- The category dial.

cLBScreenDialSwitch::cLBScreenDialSwitch() : cLBScreenDialSwitch(nullptr, Rv::SharedPointer<cGUIRVMovie>(), PureString(""), -1, nullptr) {}

// The screen is null in a dial made by the default constructor, so the callbacks below test
// m_Screen before using it.
cLBScreenDialSwitch::cLBScreenDialSwitch(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                         const PureString& path, s32 id, cLBScreen* screen)
    : cDialSwitchBaseComponent(group, movie, path, id), m_Screen(screen) {
  m_Orientation = kHorizontal;
  m_ButtonSpeed = kButtonSpeed;
  m_Scroller.m_MaxSpeed = kMaxSpeed;
  m_Scroller.m_Acceleration = kAcceleration;
  m_Scroller.m_Deceleration = kDeceleration;
}

cDialSwitchBaseComponent::sOptionInfo cLBScreenDialSwitch::GetOptionInfo(s32 option) const {
  if (option < 0 || option >= m_Options.count()) return {};
  return {m_Options[option].m_Position, m_Options[option].m_Width};
}

// Lays the categories end to end, each as wide as the dial's area and placed by its centre. A
// width of 400 gives centres 200, 600 and 1000, a strip of 1200 and a window of 600.
void cLBScreenDialSwitch::InitOptions() {
  m_Options.removeAll();
  const f32 w = AreaExtent();
  m_StripLength = 0;
  for (s32 category = 0; category < cLBScreen::kCategoryCount; ++category) {
    sOption& option = m_Options.add();
    option.m_Position = m_StripLength + w / 2;
    option.m_Width = w;
    option.m_Category = category;
    m_StripLength += w;
  }
  m_Window = 1.5f * w;
  // The start option serves one activation: it is set back to -1 below, so without a new
  // SetStartOption the dial begins at the first category. An index outside the options does the
  // same.
  const s32 start = m_StartOption >= 0 && m_StartOption < m_Options.count() ? m_StartOption : 0;
  m_DialPosition = m_Options[start].m_Position;
  m_FirstActivation = false;
  m_StartOption = -1;
}

// Gives an option that enters the view a list on the screen. Its position includes the lap: with a
// strip of 1200 the first category, centred at 200, stands at 1400 one lap on. ActivateLB ignores
// a category that already has a list.
void cLBScreenDialSwitch::SetupVisibleOption(sVisibleOption& visible, f32 lapOffset) {
  if (visible.m_Option < 0 || visible.m_Option >= m_Options.count()) return;
  const sOption& option = m_Options[visible.m_Option];
  visible.m_Position = lapOffset + option.m_Position;
  visible.m_Size = option.m_Width;
  if (m_Screen) m_Screen->ActivateLB(option.m_Category);
}

void cLBScreenDialSwitch::UpdateVisibleOption(const sVisibleOption& visible, f32 offset, f32 dialPosition) {
  if (!m_Screen || visible.m_Option < 0 || visible.m_Option >= m_Options.count()) return;
  const sOption& option = m_Options[visible.m_Option];
  // Turns the distance from the centre into an animation time with 0.5 as the centre. At a width
  // of 400 an offset of 400 gives 0.9 and -400 gives 0.1; the ends 0 and 1 are reached at 500
  // either way.
  if (option.m_Width > 0) m_Screen->SetLBPosition(option.m_Category, offset / (2 * option.m_Width) * 0.8f + 0.5f);
  // The dial and the option can be a lap apart, so a distance of a strip or more is folded back:
  // dial 50 and option 1400 on a strip of 1200 give 1350, then 150, which is within half of 400
  // and makes the option the centred one. Exactly halfway between two options neither qualifies
  // and the previous category stays.
  f32 d = std::fabs(dialPosition - visible.m_Position);
  if (d >= m_StripLength) d = std::fabs(d - m_StripLength);
  if (d < visible.m_Size / 2) m_Screen->SetActiveLB(option.m_Category);
}

// The index counts visible options, so it is translated twice, to the option and then to its
// category, before the screen is told.
void cLBScreenDialSwitch::DeactivateVisibleOption(s32 index) {
  if (!m_Screen || index < 0 || index >= m_VisibleOptions.count()) return;
  const s32 option = m_VisibleOptions[index].m_Option;
  if (option >= 0 && option < m_Options.count()) m_Screen->DeactivateLB(m_Options[option].m_Category);
}

// Removes index 0 until none is left, since each removal moves the remaining entries down by one.
void cLBScreenDialSwitch::DeactivateVisibleOptions(bool) {
  if (!m_Screen) return;
  while (m_Screen->GetActiveLBCount() > 0) m_Screen->DeactivateLBByIndex(0);
}

void cLBScreenDialSwitch::OnScrollStarted() {
  if (m_Screen) m_Screen->SwitchStarted();
}

// A slow start is silent; above kSoundSpeed the sign of the velocity picks one of the two page
// sounds.
void cLBScreenDialSwitch::OnSwitchAnimStart() {
  const f32 v = m_Scroller.m_Velocity;
  if (std::fabs(v) > kSoundSpeed) PlaySound(v < 0 ? cGUISFX::kPageTurn02 : cGUISFX::kPageTurn02r);
}

void cLBScreenDialSwitch::OnScrollFinished() {
  // The screen goes before the loop: it drops the lists of the categories that are not centred,
  // and the loop then removes the matching visible options, so both sides agree on what is in
  // view.
  m_StepRequested = false;
  if (m_Screen) m_Screen->OnScrollFinished();
  // The centred option stays in view (the lists of the others are gone):
  // the next button step starts from it, and the neighbours are set up
  // again as the dial moves.
  const s32 centred = m_Screen ? m_Screen->GetActiveCategory() : -1;
  // Runs backwards because removeAt shifts the later entries. Without a screen the centred
  // category is -1, which no option has, and all entries go.
  for (s32 v = m_VisibleOptions.count() - 1; v >= 0; --v) {
    const s32 option = m_VisibleOptions[v].m_Option;
    if (option < 0 || option >= m_Options.count() || m_Options[option].m_Category != centred) m_VisibleOptions.removeAt(v);
  }
  m_State = STATE_IDLE;
}

// --- The screen: configuration.

cLBScreen::cLBScreen() {
  m_UseAutoNav = false;
  // The default for a configuration without "TableSwitch". An empty name there replaces it with
  // null, which OnInitialize refuses.
  m_TableSwitchClass = &cTableSwitchComponent::s_ClassRTI;
}

// The animations belong to the screen and are freed here. A refused screen has none, since every
// refusal comes before the lists are built.
cLBScreen::~cLBScreen() {
  for (sLBComponent& lb : m_LBComponents) delete lb.m_Anim;
}

void cLBScreen::SetDataRow(const PureString& name) { m_DataRowClass = FindClass(name); }
void cLBScreen::SetIndicator(const PureString& name) { m_IndicatorClass = FindClass(name); }
void cLBScreen::SetScrollBar(const PureString& name) { m_ScrollBarClass = FindClass(name); }
void cLBScreen::SetTableSwitch(const PureString& name) { m_TableSwitchClass = FindClass(name); }

// Only the first reason is logged. m_Refused is what the activation, update and input methods
// test, because the members they use are not built after a refusal.
void cLBScreen::Refuse(const char* why, const PureString& detail) {
  if (m_Refused) return;
  m_Refused = true;
  GUI::log_gui.write(Rv::logError, "leaderboard screen \"%n\": %n%n; the screen is left out",
                     m_Screen ? m_Screen->GetName() : PureString(""), PureString(why), detail);
  if (m_Screen) m_Screen->Refuse();
}

// Being a leaderboard row class is not enough: whether it fills rows can only be asked of an
// object, so one is created for the question and deleted again.
bool cLBScreen::CheckDataRowClass() {
  if (!m_DataRowClass || !m_DataRowClass->IsInstanceOf(&cBasicLeaderboardDataRow::s_ClassRTI)) return false;
  cObjectPtr probe = m_DataRowClass->CreateObject();
  const cBasicLeaderboardDataRow* row = probe.GetInterface<cBasicLeaderboardDataRow>();
  const bool fills = row && row->FillsRows();
  if (!probe.IsNull()) probe.Delete();
  return fills;
}

Rv::SharedPointer<cGUIRVMovie> cLBScreen::Movie() const {
  return m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
}

// --- Building.

void cLBScreen::OnInitialize(Rv::LoadRepository&) {
  // All checks run before the first component is created, so a refusal leaves no half-built
  // screen. The movie is tested after the classes but before anything reads a node from it.
  Rv::SharedPointer<cGUIRVMovie> movie = Movie();
  if (m_Type != 1) {
    Rv::EmbeddedString<16> type;
    type.format(PureString("%n"), m_Type);
    Refuse("only the online leaderboards (Type 1) are shown, not Type ", type.view());
    return;
  }
  if (!CheckDataRowClass()) {
    Refuse("the DataRow class fills no leaderboard rows", PureString(""));
    return;
  }
  if (!m_TableSwitchClass || !m_TableSwitchClass->IsInstanceOf(&cTableSwitchComponent::s_ClassRTI)) {
    Refuse("the TableSwitch class is no table switch", PureString(""));
    return;
  }
  if (!movie) {
    Refuse("no movie", PureString(""));
    return;
  }
  // Tests for the optional nodes: the filter button, category text, chooser and arrows are each
  // left out when the movie lacks them, and code that needs the chooser or the text later looks it
  // up by id and accepts null.
  const auto has = [&](const char* path) { return movie->GetNode(PureString(path)) != nullptr; };
  // The lists first: a movie that cannot show the dial is refused before
  // anything is built.
  s32 lists = 0;
  // Counts upwards and stops at the first gap, so a movie with Leaderboard01, 02 and 04 counts two
  // lists and is refused below. Every list found must have a Row01.
  for (s32 n = 1;; ++n) {
    Rv::EmbeddedString<64> path;
    path.format(PureString("Root.Leaderboards.Leaderboard0%n"), n);
    cGUIRVMovieNode* node = movie->GetNode(path.view());
    if (!node) break;
    cGUIRVMovieNodeOwner list;
    list.Set(movie, node);
    if (!list.GetNodeByName(PureString("Row01"))) {
      Refuse("a list has no Row01: ", path.view());
      return;
    }
    ++lists;
  }
  // One list per category is the minimum, because all three categories can hold a list at the same
  // time.
  if (lists < kCategoryCount) {
    Refuse("the movie has fewer than three lists (Root.Leaderboards.Leaderboard01 ..)", PureString(""));
    return;
  }

  // 1. The table switch, activated by the screen itself.
  cObjectPtr object = m_TableSwitchClass->CreateObject();
  m_TableSwitchComponent = object.GetInterface<cTableSwitchComponent>();
  m_TableSwitchComponent->SetId(kTableSwitchId);
  m_Group->AddComponent(m_TableSwitchComponent);
  m_TableSwitchComponent->SetNode(movie, PureString("Root.Leaderboards.TableSwitch"));
  m_TableSwitchComponent->SetFilter(1);
  m_TableSwitchComponent->m_TableFilter = 1;
  m_TableSwitchComponent->m_Provider = cTableSwitchComponent::OptionProvider();
  m_TableSwitchComponent->SetFlag(GUI::cGUIComponent::kEnabled, false);
  m_TableSwitchComponent->SetAutoChangeFilter(false);
  m_TableSwitchComponent->m_Navigable = true;
  // 2. The category dial.
  m_Dial = new cLBScreenDialSwitch(m_Group, movie, PureString("Root.Leaderboards.CategorySwitch"), kDialId, this);
  // Neither the dial, the table switch nor the lists are enabled here; the screen activates them
  // by hand, after it has set their start option, table or data.
  m_Dial->SetFlag(GUI::cGUIComponent::kEnabled, false);
  // 3. The scroll bar.
  if (GUI::cGUIComponent* bar = MakeInfoPaneComponent(m_ScrollBarClass, *m_Group, movie,
                                                       PureString("Root.Leaderboards.ScrollBar"), kScrollBarId)) {
    // A component that is no cGUIScrollBar leaves m_ScrollBar null, and the screen then runs
    // without linking a bar to its lists.
    m_ScrollBar = dynamic_cast<cGUIScrollBar*>(bar);
    if (m_ScrollBar) m_ScrollBar->SetPlayAnimOnDeactivate(false);
  }
  // 4, 5. The filter button and the category text.
  if (has("Root.Leaderboards.FilterBtn")) {
    // No pointer is kept: the button is known by its id, under which OnComponentEvent receives its
    // presses.
    new cMenuButtonComponent(m_Group, movie, PureString("Root.Leaderboards.FilterBtn"), kFilterButtonId, -1.0f,
                             cGUIRVMovieNodeOwner(), true);
  }
  if (has("Root.Leaderboards.Category")) {
    new cDynamicTextComponent(m_Group, movie, PureString("Root.Leaderboards.Category"), kCategoryTextId);
  }
  // 6, 7. The filters and their chooser.
  m_FilterCount = 0;
  // The order here is the order of the chooser and of StepFilterBack. Adding a filter needs a key
  // in kFilterKeys at the index of its value and room in m_Filters.
  m_Filters[m_FilterCount++] = cOnlineHighscoreData::kOverall;
  m_Filters[m_FilterCount++] = cOnlineHighscoreData::kFriends;
  if (has("Root.Leaderboards.FilterChooser")) {
    cGUIChooserBase::sDescriptor d;
    d.m_NextKey = 0;
    d.m_PrevKey = 3;
    d.m_CallbackContext = this;
    d.m_StepCallback = &cLBScreen::OnFilterStep;
    d.m_NoConfirm = false;
    auto* chooser =
        new cGUIChooser(m_Group, movie, PureString("Root.Leaderboards.FilterChooser"), d, kChooserId, -1.0f);
    // Each option carries the filter value as its data, so the chooser is set and read by filter
    // and not by position.
    for (s32 i = 0; i < m_FilterCount; ++i) chooser->AddOption(PureString(kFilterKeys[m_Filters[i]]), m_Filters[i]);
  }
  // 8. The indicator.
  if (GUI::cGUIComponent* indicator = MakeInfoPaneComponent(m_IndicatorClass, *m_Group, movie,
                                                             PureString("Root.Leaderboards.Indicator"), kIndicatorId)) {
    auto* component = dynamic_cast<cBasicGUIComponent*>(indicator);
    // Reaches the indicator interface through the run-time class system. dynamic_cast to void*
    // gives the address of the complete object, which is what has to be paired with the class
    // GetClass reports.
    if (component) m_Indicator = cObjectPtr(dynamic_cast<void*>(component), component->GetClass()).GetInterface<cIndicatorInterface>();
  }
  // 9. The arrows.
  if (has("Root.Leaderboards.ArrowLeft")) {
    new cPressableGUIButton(m_Group, movie, PureString("Root.Leaderboards.ArrowLeft"), kArrowLeftId, -0.5f);
  }
  if (has("Root.Leaderboards.ArrowRight")) {
    new cPressableGUIButton(m_Group, movie, PureString("Root.Leaderboards.ArrowRight"), kArrowRightId, -0.5f);
  }
  // 10. The lists.
  cGUIListBox::sDescriptor d;
  d.m_SelectButton = 0;
  d.m_PrevButton = kListUpButton;
  d.m_NextButton = kListDownButton;
  d.m_Wrap = true;
  d.m_Animated = true;
  d.m_FocusOnlyWhenFocused = false;
  d.m_ScrollOnly = true;
  d.m_UpperThreshold = 0.8f;
  d.m_LowerThreshold = -1.0f;
  for (s32 n = 1; n <= lists; ++n) {
    Rv::EmbeddedString<64> path;
    path.format(PureString("Root.Leaderboards.Leaderboard0%n"), n);
    sLBComponent& lb = m_LBComponents.add();
    // Depends on how many components the group holds already, and so on which optional nodes the
    // movie has. The screen reaches its lists by pointer and not by this id.
    const s32 id = kFirstListId + m_Group->GetComponentCount();
    // Built with an empty handler; ActivateLB supplies the data when a category comes into view.
    lb.m_ListBox = new cGUIListBox(m_Group, d, Rv::SharedPointer<cGUIListBox::cHandlerInterface>(), movie,
                                   path.view(), id);
    lb.m_ListBox->SetFlag(GUI::cGUIComponent::kEnabled, false);
    lb.m_Anim = new cGUIBasicModelAnimation();
    lb.m_Active = false;
    // Passes the address of the member, which is still unbound here; SetupNodes gives it its node
    // afterwards. All lists share this one touch area.
    lb.m_ListBox->GetSelector().Init(VerticalListTouch(&m_ScrollArea, 0.7f));
  }
  // 11.
  SetupNodes();
  // Needs the finished list boxes, as the handles are taken from their nodes.
  SetupLBs();
  m_Screen->AutoRegisterTouchableComponents(true);
  if (m_Layout) m_Layout->SetDefault(&m_TableSwitchComponent->GetNavigationNode());
}

void cLBScreen::OnPostInitialize() {
  if (m_Refused) return;
  // One data object per category, made once; list boxes are bound to them and released again as
  // the dial turns. Later code casts them to cOnlineHighscoreData without a check, so no other
  // class may be stored here.
  for (Rv::SharedPointer<cBasicLeaderboardData>& data : m_Data) data = new cOnlineHighscoreData(m_DataRowClass);
  cDelayedActivationScreen::OnPostInitialize();
  m_AutoTurnTimer = kAutoTurnDelay;
  Rv::SharedPointer<cGUIRVMovie> movie = Movie();
  for (sLBComponent& lb : m_LBComponents) lb.m_Anim->SetTarget(movie, cGUIRVModelNode::AsModelNode(lb.m_Node.GetNode()));
  m_ActiveCategory = 0;
  m_Filter = cOnlineHighscoreData::kFriends;
  m_SelectedTable = -1;
  m_SelectedTableIndex = -1;
}

void cLBScreen::SetupNodes() {
  Rv::SharedPointer<cGUIRVMovie> movie = Movie();
  const struct {
    cGUIRVMovieNodeOwner* owner;
    const char* path;
  } nodes[] = {{&m_LeaderboardsNode, "Root.Leaderboards"},
               {&m_AnimNode, "Root.Anim"},
               {&m_ScrollArea, "Root.Leaderboards.LBScrollArea"},
               {&m_CategoryClipArea, "Root.Leaderboards.CategoryNameClipArea"},
               {&m_FilterNode, "Root.Leaderboards.Filter"}};
  // Each handle is invalidated first, so a node the movie lacks leaves an invalid handle, which
  // users test for, and not one into an earlier movie.
  for (const auto& n : nodes) {
    n.owner->Invalidate();
    if (cGUIRVMovieNode* node = movie ? movie->GetNode(PureString(n.path)) : nullptr) n.owner->Set(movie, node);
  }
}

// Binds each list's own node and its "Category" and "Filter" texts. A list box without a valid
// node leaves all three handles invalid.
void cLBScreen::SetupLBs() {
  for (sLBComponent& lb : m_LBComponents) {
    const cGUIRVMovieNodeOwner& own = lb.m_ListBox->GetNodeOwner();
    lb.m_Node.Invalidate();
    lb.m_Category.Invalidate();
    lb.m_Filter.Invalidate();
    if (!own.IsValid()) continue;
    lb.m_Node.Set(own.GetMovie(), own.GetNode());
    if (cGUIRVMovieNode* node = lb.m_Node.GetNodeByName(PureString("Category"))) lb.m_Category.Set(own.GetMovie(), node);
    if (cGUIRVMovieNode* node = lb.m_Node.GetNodeByName(PureString("Filter"))) lb.m_Filter.Set(own.GetMovie(), node);
  }
}

void cLBScreen::OnOrientationChanged(s32 orientation) {
  cDelayedActivationScreen::OnOrientationChanged(orientation);
  if (m_Refused) return;
  // The handles and the animations both refer to movie nodes and are taken again, the handles
  // first because SetTarget reads lb.m_Node.
  SetupLBs();
  Rv::SharedPointer<cGUIRVMovie> movie = Movie();
  for (sLBComponent& lb : m_LBComponents) lb.m_Anim->SetTarget(movie, cGUIRVModelNode::AsModelNode(lb.m_Node.GetNode()));
}

// Measures where the left and right markers stand as seen from the centre marker and gives every
// list these two end poses. With plain translations, a centre at x 100 and a left marker at -300
// give -400. If a marker is missing, the animations keep the poses they had.
void cLBScreen::SetupLBAnim() {
  cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(m_LeaderboardsNode.GetNode());
  if (!model) return;
  Rv::Fp::Space* centre = model->FindSpaceByName(PureString("dummy_list"));
  Rv::Fp::Space* left = model->FindSpaceByName(PureString("dummy_list_left"));
  Rv::Fp::Space* right = model->FindSpaceByName(PureString("dummy_list_right"));
  if (!centre || !left || !right) return;
  // getWorldMatrix brings each world transform up to date.
  Rv::Matrix_float inverseCentre;
  centre->getWorldMatrix().getInverse(inverseCentre);
  Rv::Matrix_float toLeft, toRight;
  Rv::Fp::multiplyAffine(toLeft, inverseCentre, left->getWorldMatrix());
  Rv::Fp::multiplyAffine(toRight, inverseCentre, right->getWorldMatrix());
  for (sLBComponent& lb : m_LBComponents) lb.m_Anim->Init(toLeft, toRight);
}

// --- Activation.

void cLBScreen::Activate(s32 param) {
  cDelayedActivationScreen::Activate(param);
  // With kKeepState the selected table and the saved list positions survive for the return to the
  // screen; any other value forgets them, so the lists start at the top.
  if (m_Refused || param == kKeepState) return;
  m_SelectedTable = -1;
  m_SelectedTableIndex = -1;
  std::fill(std::begin(m_SavedTop), std::end(m_SavedTop), 0);
  std::fill(std::begin(m_SavedCursor), std::end(m_SavedCursor), 0);
}

// m_AnimPlaying becomes true only when the clip was found and started. A movie without the node or
// clip therefore holds up neither OnActivate nor OnDeactivate, which wait for AnimPlaying to turn
// false.
void cLBScreen::StartAnim(const char* clip) {
  cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  m_AnimPlaying = false;
  if (!anim || !anim->GetAnimation()) return;
  const s32 index = anim->GetAnimation()->findClipIndexByName(PureString(clip));
  if (index < 0) return;
  anim->ActivateClip(index);
  anim->SetPlaying(true);
  m_AnimPlaying = true;
}

bool cLBScreen::AnimPlaying() const {
  const cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  return m_AnimPlaying && anim && anim->IsPlaying();
}

void cLBScreen::StartActivation() {
  if (m_Refused) return;
  const s32 param = GetActivationParam();
  m_Switching = 0;
  ActivateButtonLayer();
  SetupLBAnim();
  StartAnim("in");
  for (sLBComponent& lb : m_LBComponents) {
    if (lb.m_Node.IsValid()) lb.m_Node.Hide();
    lb.m_Anim->Seek(0);
    lb.m_Active = false;
  }
  // Every data object is activated but left disabled; ActivateLB enables the ones whose category
  // comes into view.
  for (Rv::SharedPointer<cBasicLeaderboardData>& data : m_Data) {
    data->Activate(param);
    data->Disable();
  }
  if (m_Indicator) m_Indicator->SetSize(kCategoryCount);
  OnFilterChanged(false);
  // A return with kKeepState shows the table chosen before, any other activation the game's active
  // table. This must read m_SelectedTable before the next line clears it.
  m_TableSwitchComponent->SetSelectedTable(param == kKeepState ? m_SelectedTable : gActiveTableID);
  // Cleared so that OnComponentEvent accepts the switch's table as new even when it is the one
  // shown last time.
  m_SelectedTable = -1;
  m_TableSwitchComponent->Activate();
  OnTableChanged();
  // The table has just been applied directly, so a countdown begun by an event during the switch's
  // activation is dropped and does not apply it twice.
  m_TableChangeCountdown = 0;
  // Options are added in category order, so the category serves as the option index. It is read
  // before the reset to -1, which in turn makes the first SetActiveLB count as a change and write
  // the category text.
  m_Dial->SetStartOption(param == kKeepState ? m_ActiveCategory : -1);
  m_ActiveCategory = -1;
  m_Dial->Activate();
  if (m_Layout) m_Layout->Enable();
  m_AutoTurnTimer = kAutoTurnDelay;
}

// Limits the two texts of a list to the clip area in world space. The border does not follow a
// moving list, so it is set again after each pose and before each render.
void cLBScreen::ClipTexts(const sLBComponent& lb) const {
  if (!m_CategoryClipArea.IsValid()) return;
  for (const cGUIRVMovieNodeOwner* text : {&lb.m_Category, &lb.m_Filter}) {
    if (text->IsValid()) const_cast<cGUIRVMovieNodeOwner*>(text)->SetWorldBorder(m_CategoryClipArea, 0);
  }
}

bool cLBScreen::OnActivate(f32) {
  // Returns true so that a refused screen does not keep its activation waiting.
  if (m_Refused) return true;
  if (AnimPlaying()) return false;
  // Measured a second time, as the "in" clip can have moved the markers since StartActivation.
  SetupLBAnim();
  for (const sLBComponent& lb : m_LBComponents) {
    if (!lb.m_Active) continue;
    if (lb.m_Data) lb.m_Data->UpdateClipArea();
    ClipTexts(lb);
  }
  return true;
}

// --- Tables and filters.

void cLBScreen::OnTableChanged() {
  // Without a table index the boards stay as they are. Only the first category follows the table,
  // with -1 when its info is missing; the arcade and wizard boards are fixed.
  if (m_SelectedTableIndex != -1) {
    Rv::SharedPointer<cTableInfoBase> info = gTableInfoHolder.GetTableInfo(m_SelectedTableIndex);
    const s32 boards[kCategoryCount] = {info ? info->m_AllTimeLBID : -1, kArcadeBoard, kWizardBoard};
    for (s32 c = 0; c < kCategoryCount; ++c) {
      auto* data = static_cast<cOnlineHighscoreData*>(m_Data[c].get());
      data->SetScoreboardID(boards[c]);
      data->SetMyCountry(false);
    }
  }
  m_AutoTurnTimer = kQuietDelay;
  ActivateGUISkinByIndex(m_SelectedTableIndex);
}

void cLBScreen::SetNodeText(const cGUIRVMovieNodeOwner& owner, const PureUcs2& text) const {
  const auto* node = dynamic_cast<cGUIRVTextNode*>(owner.GetNode());
  cRenderableTextObject* object = node ? node->GetTextObject() : nullptr;
  if (!object) return;
  // The node's font size wins when it is positive; otherwise the text object keeps its current
  // size.
  const f32 size = node->m_FontSize > 0 ? node->m_FontSize : object->Size();
  object->SetScaleText(text, GUI::cGUITextCreator::eAlign(node->m_VAlign), GUI::cGUITextCreator::eAlign(node->m_HAlign),
                       size, 12.0f, 1.0f);
}

// Gives the filter to all three data objects, including those out of view, so a category that
// turns in later already has it. fromChooser tells that the chooser shows the new filter already
// and need not be set.
void cLBScreen::OnFilterChanged(bool fromChooser) {
  for (Rv::SharedPointer<cBasicLeaderboardData>& data : m_Data) {
    static_cast<cOnlineHighscoreData*>(data.get())->SetFilter(m_Filter);
  }
  if (m_FilterNode.IsValid()) SetNodeText(m_FilterNode, GetFilterName(m_Filter));
  if (!fromChooser) {
    if (auto* chooser = dynamic_cast<cGUIChooser*>(m_Group->GetComponent(kChooserId))) chooser->SetSelectedByData(m_Filter);
  }
  m_AutoTurnTimer = kQuietDelay;
}

PureUcs2 cLBScreen::GetCategoryName(s32 category) const {
  return TextOfKey(category >= 0 && category < kCategoryCount ? kCategoryKeys[category] : nullptr);
}

PureUcs2 cLBScreen::GetFilterName(s32 filter) const {
  return TextOfKey(filter >= 0 && filter < kFilterKeyCount ? kFilterKeys[filter] : nullptr);
}

// Wraps past either end: with two filters, index 1 and step 1 give 0, and index 0 and step -1 give
// 1. The context is the screen that OnInitialize stored in the descriptor.
s32 cLBScreen::OnFilterStep(void* screen, s32 index, s32 step, cGUIChooserBase*) {
  const s32 count = static_cast<cLBScreen*>(screen)->m_FilterCount;
  const s32 next = index + step;
  if (next < 0) return count - 1;
  return next >= count ? 0 : next;
}

void cLBScreen::StepFilterBack() {
  s32 at = -1;
  for (s32 i = 0; i < m_FilterCount; ++i) {
    if (m_Filters[i] == m_Filter) at = i;
  }
  // Both the first filter and one that is not in the list step to the last entry, so two filters
  // simply alternate.
  m_Filter = m_Filters[at <= 0 ? m_FilterCount - 1 : at - 1];
  PlaySound(cGUISFX::kSettingsOnOff);
  OnFilterChanged(false);
}

// --- The dial's lists.

cLBScreen::sActiveLB* cLBScreen::FindActive(s32 category) {
  // The result points into m_ActiveLBs, where DeactivateLBByIndex moves entries down, so it must
  // not be kept across a removal.
  for (s32 i = 0; i < m_ActiveCount; ++i) {
    if (m_ActiveLBs[i].m_Category == category) return &m_ActiveLBs[i];
  }
  return nullptr;
}

cGUIListBox* cLBScreen::GetListOf(s32 category) const {
  for (s32 i = 0; i < m_ActiveCount; ++i) {
    if (m_ActiveLBs[i].m_Category == category) return m_ActiveLBs[i].m_Component->m_ListBox;
  }
  return nullptr;
}

void cLBScreen::ActivateLB(s32 category) {
  // A category gets at most one list, and m_ActiveLBs has a limit of kCategoryCount entries.
  if (category < 0 || category >= kCategoryCount || FindActive(category) || m_ActiveCount >= kCategoryCount) return;
  sLBComponent* lb = nullptr;
  for (sLBComponent& c : m_LBComponents) {
    if (!c.m_Active) {
      lb = &c;
      break;
    }
  }
  if (!lb) return;
  // Category and list box are paired only for as long as the category is in view; the first free
  // box is taken, so a category can get a different one next time.
  m_ActiveLBs[m_ActiveCount++] = {category, lb};
  lb->m_Active = true;
  if (lb->m_Node.IsValid()) lb->m_Node.Show();
  if (lb->m_Category.IsValid()) SetNodeText(lb->m_Category, GetCategoryName(category));
  if (lb->m_Filter.IsValid()) SetNodeText(lb->m_Filter, GetFilterName(m_Filter));
  lb->m_Data = m_Data[category];
  // Data and list box are linked in both directions before the data is enabled and the list
  // activated. The selection comes last because its limits need the data size and the number of
  // visible rows.
  lb->m_Data->SetListBox(lb->m_ListBox);
  lb->m_ListBox->SetLBData(Rv::SharedPointer<cGUIListBox::cHandlerInterface>(lb->m_Data.get()));
  lb->m_Data->Enable();
  lb->m_ListBox->Activate();
  const s32 visible = lb->m_ListBox->GetVisibleRows();
  // The board can be shorter than when the position was saved: a saved top of 95 with 100 entries
  // and 10 visible rows becomes 90. The cursor is held to the visible rows less two, here 8.
  const s32 top = std::min(m_SavedTop[category], lb->m_ListBox->GetDataSize() - visible);
  const s32 cursor = std::min(m_SavedCursor[category], visible - 2);
  lb->m_ListBox->SetSelection(top, cursor);
}

void cLBScreen::DeactivateLBByIndex(s32 index) {
  if (index < 0 || index >= m_ActiveCount) return;
  const sActiveLB entry = m_ActiveLBs[index];
  sLBComponent& lb = *entry.m_Component;
  // Read before the list loses its data, and stored by category because another list box may show
  // it next time.
  m_SavedTop[entry.m_Category] = lb.m_ListBox->GetTop();
  m_SavedCursor[entry.m_Category] = lb.m_ListBox->GetFocusRow();
  lb.m_ListBox->Deactivated();
  // Both directions of the link are cut, so the data no longer refers to a box that may soon serve
  // another category.
  lb.m_ListBox->SetLBData(Rv::SharedPointer<cGUIListBox::cHandlerInterface>());
  if (lb.m_Data) {
    lb.m_Data->SetListBox(nullptr);
    lb.m_Data->Disable();
  }
  lb.m_Data = Rv::SharedPointer<cBasicLeaderboardData>();
  lb.m_Active = false;
  if (lb.m_Node.IsValid()) lb.m_Node.Hide();
  // Closes the gap and keeps the order. Indices after the removed one drop by one, which callers
  // that loop over the entries have to allow for.
  for (s32 i = index; i + 1 < m_ActiveCount; ++i) m_ActiveLBs[i] = m_ActiveLBs[i + 1];
  --m_ActiveCount;
}

void cLBScreen::DeactivateLB(s32 category) {
  for (s32 i = 0; i < m_ActiveCount; ++i) {
    if (m_ActiveLBs[i].m_Category == category) {
      DeactivateLBByIndex(i);
      return;
    }
  }
}

void cLBScreen::SetLBPosition(s32 category, f32 t) {
  sActiveLB* entry = FindActive(category);
  if (!entry) return;
  sLBComponent& lb = *entry->m_Component;
  lb.m_Anim->Seek(t);
  // The world matrix is brought up to date after the new pose, before ClipTexts sets borders in
  // world space.
  if (auto* model = cGUIRVModelNode::AsModelNode(lb.m_Node.GetNode())) model->ValidateWorldMatrix();
  ClipTexts(lb);
}

void cLBScreen::SetActiveLB(s32 category) {
  // The dial reports the centred category again and again while it moves; the text is written only
  // when it changes.
  if (category == m_ActiveCategory) return;
  m_ActiveCategory = category;
  if (auto* text = dynamic_cast<cDynamicTextComponent*>(m_Group->GetComponent(kCategoryTextId))) {
    text->SetText(GetCategoryName(category));
  }
}

void cLBScreen::DetachScrollBar() {
  if (m_ScrollBar) m_ScrollBar->SetTarget(nullptr);
}

// Marks the dial as turning, which stops button steps, list buttons and the automatic turn. The
// scroll bar is released because its list may leave the view.
void cLBScreen::SwitchStarted() {
  m_Switching = 1;
  DetachScrollBar();
  m_AutoTurnTimer = kQuietDelay;
}

void cLBScreen::OnScrollFinished() {
  m_Switching = 0;
  // Backwards, since each removal shifts the entries after it.
  for (s32 i = m_ActiveCount - 1; i >= 0; --i) {
    if (m_ActiveLBs[i].m_Category != m_ActiveCategory) DeactivateLBByIndex(i);
  }
  SetLBPosition(m_ActiveCategory, 0.5f);
  // Only the centred category's list can be left after the loop, so index 0 is the one the bar has
  // to follow.
  if (m_ScrollBar && m_ActiveCount > 0) m_ScrollBar->SetTarget(&m_ActiveLBs[0].m_Component->m_ListBox->GetScrollBarTarget());
  bool listed = false;
  for (s32 i = 0; i < m_FilterCount; ++i) listed = listed || m_Filters[i] == m_Filter;
  // A filter that is no longer offered falls back to the last one in the list.
  if (!listed && m_FilterCount > 0) {
    m_Filter = m_Filters[m_FilterCount - 1];
    OnFilterChanged(false);
  }
  // OnUpdate moves the indicator only while switching, so the final dial position is passed on
  // here.
  if (m_Indicator && m_Dial) m_Indicator->SetPosition(m_Dial->GetDialPosition(), m_Dial->GetStripLength());
}

void cLBScreen::SwitchCategoryLeft() {
  if (m_Switching) return;
  // Sets the switching flag before the step, so a second press is ignored until OnScrollFinished
  // clears it.
  SwitchStarted();
  m_Dial->StepOnce(false);
}

void cLBScreen::SwitchCategoryRight() {
  if (m_Switching) return;
  SwitchStarted();
  m_Dial->StepOnce(true);
}

// --- Frames and input.

void cLBScreen::OnUpdate(f32 dt) {
  if (m_Refused) return;
  for (Rv::SharedPointer<cBasicLeaderboardData>& data : m_Data) data->Update();
  if (m_TableChangeCountdown > 0) {
    // Applied when the count is at 1: a start of 3 takes effect on the third update. Every new
    // table restarts the count, so flicking through tables changes the boards only once the choice
    // settles.
    if (m_TableChangeCountdown == 1) OnTableChanged();
    --m_TableChangeCountdown;
  }
  // A timer at or below -0.5 turns the automatic turn off. Counting down cannot take it there,
  // because reaching 0 sets it back to kAutoTurnDelay.
  if (!m_Switching && m_AutoTurnTimer > -0.5f) {
    m_AutoTurnTimer -= dt;
    if (m_AutoTurnTimer <= 0) {
      m_Dial->StepOnce(true);
      // Comes after StepOnce, so it replaces the kQuietDelay that SwitchStarted writes if the dial
      // starts within that call.
      m_AutoTurnTimer = kAutoTurnDelay;
    }
  }
  if (m_Switching && m_Indicator) m_Indicator->SetPosition(m_Dial->GetDialPosition(), m_Dial->GetStripLength());
}

void cLBScreen::OnComponentEvent(s32 event, s32 id) {
  if (m_Refused) return;
  if (event == cGUIListBox::EVENT_CHANGED) m_AutoTurnTimer = kQuietDelay;
  if (id == kTableSwitchId && event == cTableSwitchComponent::kEventChanged) {
    const s32 table = m_TableSwitchComponent->GetSelectedTable();
    // No table, or the one already chosen, changes nothing; otherwise the choice is recorded at
    // once and the boards follow after the countdown.
    if (table != -1 && table != m_SelectedTable) {
      m_SelectedTable = table;
      m_SelectedTableIndex = gTableInfoHolder.FindTableInfoByContextID(table);
      m_TableChangeCountdown = kTableSettleFrames;
    }
    return;
  }
  if (event == 0 && id == kFilterButtonId) {
    StepFilterBack();
  } else if (event == 4 && id == kChooserId) {
    if (auto* chooser = dynamic_cast<cGUIChooser*>(m_Group->GetComponent(kChooserId))) {
      m_Filter = chooser->GetSelectedData();
      OnFilterChanged(true);
    }
  } else if (event == 0 && id == kArrowLeftId) {
    SwitchCategoryLeft();
  } else if (event == 0 && id == kArrowRightId) {
    SwitchCategoryRight();
  }
}

bool cLBScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  if (m_Refused || (event.m_Kind & kIgnoredKind)) return false;
  switch (event.m_Button) {
    case kFilterButton:
      StepFilterBack();
      return true;
    case kTurnLeftButton:
      SwitchCategoryLeft();
      return true;
    case kTurnRightButton:
      SwitchCategoryRight();
      return true;
    case kListUpButton:
    case kListDownButton:
      // The list buttons act only on a single list at rest; during a turn, when several lists can
      // be in view, the event is left unhandled.
      if (m_Switching || m_ActiveCount != 1) return false;
      return m_ActiveLBs[0].m_Component->m_ListBox->OnButtonEvent(event);
    default:
      return false;
  }
}

void cLBScreen::OnPreRender() {
  if (m_Refused) return;
  // Repeated for every rendered frame, since the lists can have moved and the clip borders are in
  // world space.
  for (const sLBComponent& lb : m_LBComponents) {
    if (!lb.m_Active) continue;
    if (lb.m_Data) lb.m_Data->UpdateClipArea();
    ClipTexts(lb);
  }
}

// --- Leaving.

void cLBScreen::Deactivate(s32 param) {
  if (!m_Refused) {
    StartAnim("out");
    // A leave with kKeepState keeps the skin of the table chosen here; any other leave puts back
    // the skin of the active table.
    if (param != kKeepState) {
      ActivateGUISkin(gActiveTableID);
      m_AutoTurnTimer = kAutoTurnDelay;
    }
  }
  cDelayedActivationScreen::Deactivate(param);
}

bool cLBScreen::OnDeactivate(f32 dt) {
  // Returning false keeps the screen in its closing phase until the "out" clip has ended.
  if (!m_Refused && AnimPlaying()) return false;
  return cDelayedActivationScreen::OnDeactivate(dt);
}

void cLBScreen::Deactivated() {
  // Lists still bound are released only here, after the "out" clip, so they stay visible while it
  // plays. The release also saves their scroll positions for a return with kKeepState, and it
  // comes before the base finishes.
  if (!m_Refused) {
    for (sLBComponent& lb : m_LBComponents) lb.m_Active = false;
    while (m_ActiveCount > 0) DeactivateLBByIndex(0);
  }
  cDelayedActivationScreen::Deactivated();
}
