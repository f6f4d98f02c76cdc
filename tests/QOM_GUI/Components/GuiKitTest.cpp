// The menus' data kit as the build made it (data/gui, packed beside the
// game: gui_cfg_iphone.rvp, gui_iphone.rvp, txt.rvp), read through the
// GUI's own readers on a headless context: the start-up configuration,
// every movie with the nodes its widgets bind, every default layer
// activated in turn, the skin changers, and the kit's golden frames
// (tests/golden/kit_*.png, 180 x 320: the phone's portrait frame at 40 %).
// Every case fails on any message of the GUI's log.
#include "GUI/GUI.h"
#include "GUI/GUILayer.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RenderableTextObject.h"
#include "rv/graphics/EffectMaterial.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "Game/StringTable.h"
#include "QOM_GUI/Components/ButtonLayer.h"
#include "QOM_GUI/Components/CollectionLayoutCreator.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"
#include "QOM_GUI/Components/GUIShortcutButton.h"
#include "QOM_GUI/Components/GUISkinChangers.h"
#include "QOM_GUI/Components/GUISkinHandler.h"
#include "QOM_GUI/Components/InGameGUILayer.h"
#include "QOM_GUI/Components/OpMenuModeLayer.h"
#include "QOM_GUI/Components/PauseMenuObject.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/TableCollection.h"
#include "QOM_GUI/Components/TabletDJSkinLayer.h"
#include "QOM_GUI/Components/TabletScreenLayerHandler.h"
#include "QOM_GUI/Screens/CollectionScreen.h"
#include "QOM_GUI/Screens/MenuSet.h"
#include "QOM_GUI/Screens/TableScreen.h"
#include "rv/Config.h"
#include "rv/LoadRepository.h"
#include "rv/FileSystem_General.h"
#include "rv/Rvp.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "support/Command.h"
#include "support/GoldenImage.h"
#include "support/GuiFinger.h"
#include "support/GuiKitFrame.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/PauseMenuDoubles.h"
#include "support/TableMenuFixture.h"
#include "support/TableMenuServicesDouble.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

// These two sizes go to the rig's context, the viewport, the pixel read-back and the golden
// comparison alike, so a stored kit image fits only frames drawn at this size. Changing either one
// means drawing the golden images again.
constexpr s32 kWidth = 180;
constexpr s32 kHeight = 320;
// The step of each simulated frame. The loops below count in it: 10 frames are a sixth of a
// second, 30 half a second, 60 a whole one. A fixed step, not the clock, makes an animation reach
// the same pose on each run, which the golden frames depend on.
constexpr f32 kFrame = 1.0f / 60.0f;

// Hands over pointer and length, so no terminator is needed. Treat the result as tied to the
// buffer of the string: in a call such as view(file + ".rvm") that buffer is gone at the end of
// the statement, so do not keep the result of such a call in a variable.
PureString view(const std::string& s) { return PureString(s.data(), s32(s.size())); }

// Handed to the skin handler as its flow-changing query by address, which is why it is a plain
// function. The answer is a constant no, so a skin case does not depend on any flow of screens.
bool neverChanging() { return false; }

// A movie of the kit and the nodes that the widgets on it bind.
struct MovieRow {
  // The bare file name: kitMovie passes it on without a package prefix, unlike the "package|entry"
  // paths used for the layers.
  const char* file;
  // Dotted paths that start at the movie's root, in the form GetNode takes them.
  std::vector<const char*> nodes;
  std::vector<const char*> spaces;  // scene nodes of the root's model
};

// The table is built on the first call and shared from then on. A row is a sample and not the
// whole movie: buttons.cfg lists six nodes of Button01 but just one of Button03. When a widget
// starts to bind a node that is not listed, add its path here, or the case will not notice the
// node disappearing. An empty third list also skips the check that the root is a model node,
// because that check sits inside the loop over the names.
const std::vector<MovieRow>& movieRows() {
  static const std::vector<MovieRow> rows = {
      {"buttons.cfg",
       {"Root.Button01.Anim", "Root.Button01.Area", "Root.Button01.Icon", "Root.Button01.Selection",
        "Root.Button01.Caption", "Root.Button01.Data", "Root.Button02.Anim", "Root.Button03.Area"},
       {"Cam_GUI", "dummy_row01", "dummy_row02", "dummy_row03"}},
      {"shortcut_button.cfg", {"Root.Shortcut.Icon", "Root.Shortcut.Caption", "Root.Shortcut.Area"}, {}},
      {"msgbox_screen.cfg",
       {"Root.Anim", "Root.Blackness.Anim", "Root.Window", "Root.Window.Msg", "Root.Window.Area",
        "Root.Window.Button00", "Root.Window.Button01", "Root.Window.Button00.Anim", "Root.Window.Button00.Caption",
        "Root.Window.Button00.ButtonBG", "Root.Window.Button00.Area", "Root.Window.Button01.Anim",
        "Root.Window.Button01.Caption", "Root.Window.Button01.ButtonBG", "Root.Window.Button01.Area"},
       {"Cam_GUI", "dummy_button01", "dummy_button02", "dummy_button03"}},
      {"main_menu_bg.cfg",
       {"Root.Title.Text", "Root.Home", "Root.Home.Anim", "Root.Home.Area", "Root.Back", "Root.Back.Anim",
        "Root.Back.Area"},
       {"Cam_GUI", "dummy_home", "dummy_back"}},
      {"lb_screen.cfg",
       {"Root.Anim", "Root.Leaderboards.TableSwitch.Area", "Root.Leaderboards.CategorySwitch.Area",
        "Root.Leaderboards.LBScrollArea", "Root.Leaderboards.ClipArea", "Root.Leaderboards.CategoryNameClipArea",
        "Root.Leaderboards.Filter", "Root.Leaderboards.Leaderboard03.Row07.Score.Number",
        "Root.Leaderboards.Leaderboard01.Row01.NamePlate.Rank", "Root.Leaderboards.Leaderboard02.EmptyText"},
       {}},
      {"lb_screen_p.cfg",
       {"Root.Anim", "Root.Leaderboards.CategorySwitch.Area", "Root.Leaderboards.Leaderboard03.Row07.BackgroundOn",
        "Root.Leaderboards.Leaderboard01.Category"},
       {}},
      {"book_screen.cfg",
       {"Root.Anim", "Root.WindowAnim", "Root.Window.Panel", "Root.Window.ViewPanel", "Root.Window.Anim",
        "Root.BookPanel.Header", "Root.BookPanel.Switch.Area", "Root.BookPanel.Area", "Root.BookPanel.ClipArea",
        "Root.BookPanel.ArrowLeft.Anim", "Root.BookPanel.ArrowRight.Area", "Root.BookPanel.Indicator.Area",
        "Root.BookPanel.Indicator.Indicator.SizeAnim", "Root.BookPanel.IndicatorAnim", "Root.BookPanel.BGPage2",
        "Root.BookPanel.Page1.Header", "Root.BookPanel.Page2.Text.Text", "Root.BookPanel.Page3.ContentClipArea"},
       {"book_picture", "book_view"}},
      {"book_screen_p.cfg",
       {"Root.Anim", "Root.Window.Panel", "Root.BookPanel.Switch.Area", "Root.BookPanel.BGPage1",
        "Root.BookPanel.Page3.Text.Text", "Root.BookPanel.Page1.ContentClipArea"},
       {"book_picture", "book_view"}},
      {"help_screen.cfg",
       {"Root.Anim", "Root.Buttons.ClipArea", "Root.Buttons.HTP.Caption", "Root.Buttons.Credits.Anim",
        "Root.Buttons.About.Area"},
       {"dummy_help01", "dummy_help02", "dummy_help03"}},
      {"skin.cfg", {"Root.SkinnedModel.Anim"}, {}},
      {"skin_p.cfg", {"Root.SkinnedModel.Anim"}, {}},
      {"button_layer.cfg",
       {"Root.Anim", "Root.ButtonBackground", "Root.ButtonSet.Area", "Root.ButtonSet.Button1.Icon",
        "Root.ButtonSet.Button1.Caption", "Root.ButtonSet.Button1.Area", "Root.ButtonSet.Button2.Caption",
        "Root.ButtonSet.Button3.Icon", "Root.ButtonSet.Button4.Area"},
       {"Cam_GUI", "bar_back", "bar_area", "bar_row"}},
      {"indicator_dots.cfg", {"Root.Dots.Area", "Root.Dots.Indicator.Anim", "Root.Dots.Indicator.SizeAnim"}, {"dots_mark"}},
      {"indicator_circle.cfg", {"Root.Circle.Indicator.Anim", "Root.Circle.Loading.Anim"}, {"circle_centre"}},
      {"indicator_bar.cfg",
       {"Root.Bar.Area", "Root.Bar.Indicator.Panel", "Root.Bar.Indicator.Anim", "Root.Bar.Indicator.SizeAnim",
        "Root.Bar.ColorAnim", "Root.Bar.ColorMat01", "Root.Bar.ColorMat02", "Root.Bar.ColorMat03"},
       {"panel_mark"}},
      {"indicator_pages.cfg",
       {"Root.Buttons.Area", "Root.Buttons.ButtonNumber01.Area", "Root.Buttons.ButtonNumber01.SelectionAnim",
        "Root.Buttons.ButtonNumber02.Text", "Root.Buttons.ButtonNumber03.Selection"},
       {"pages_area"}},
      {"table_icon.cfg",
       {"Root.Icon", "Root.Anim", "Root.Area", "Root.Selection", "Root.PackSelection", "Root.Flash", "Root.FlashAnim",
        "Root.Background", "Root.Border", "Root.DarkenPlane", "Root.Particle", "Root.Badges.UpdateIcon",
        "Root.Badges.UpdateAnim", "Root.Badges.TournamentIcon", "Root.Badges.FirstPlaceIcon", "Root.Badges.Trophy01",
        "Root.Badges.Trophy05", "Root.Badges.Status", "Root.Badges.StatusAnim"},
       {"icon_area", "icon_sparks"}},
      {"ingame_progress.cfg", {"Root.Progress", "Root.Progress.Anim", "Root.Progress.InfoText"},
       {"Cam_GUI", "progress_track", "progress_marker"}},
      {"meta_game_gui.cfg", {"Root.MultiplayPenalty", "Root.MultiplayGoal"}, {"multiplay_penalty", "multiplay_goal"}},
      {"loading_screen.cfg", {"Root.Anim", "Root.Panel.Logo", "Root.Panel.Tip.Text", "Root.Panel.Loading"},
       {"loading_logo", "loading_tip", "loading_label"}},
      {"loading_screen_p.cfg", {"Root.Anim", "Root.Panel.Logo", "Root.Panel.Tip.Text", "Root.Panel.Loading"},
       {"loading_logo", "loading_tip", "loading_label"}},
      {"result_screen.cfg",
       {"Root.Panel.Score", "Root.Panel.DisabledMsg", "Root.Panel.Icon", "Root.Panel.WizardScoreScore",
        "Root.Panel.ListBox.Title", "Root.Panel.ListBox.Row01.Rank", "Root.Panel.ListBox.Row07.Score",
        "Root.Panel.DisabledLB", "Root.Restart.Anim", "Root.Leaderboards.Area", "Root.Home.Caption", "Root.Facebook.Data"},
       {"result_icon", "row07_score", "dummy_share"}},
      {"result_screen_p.cfg",
       {"Root.Panel.Score", "Root.Panel.ListBox.Row07.Name", "Root.Restart.Area", "Root.Facebook.Anim"},
       {"result_icon", "row01_rank", "dummy_restart"}},
      {"lb_pane.cfg",
       {"Root.ContentClipArea", "Root.OfflineText", "Root.Row01.Rank", "Root.Row01.NameScore.Name",
        "Root.Row03.NameScore.Score", "Root.Row05.BackgroundOn", "Root.Row05.BackgroundOff"},
       {"lb_on01", "lb_off05", "lb_status", "lb_clip"}},
      {"lb_pane_p.cfg",
       {"Root.ContentClipArea", "Root.OfflineText", "Root.Row01.Rank", "Root.Row07.NameScore.Score",
        "Root.Row07.BackgroundOn"},
       {"lb_on07", "lb_clip"}},
      {"desc_pane.cfg", {"Root.ContentClipArea", "Root.Description.Text", "Root.Description.ScrollArea"},
       {"desc_text", "desc_scroll", "desc_clip"}},
      {"desc_pane_p.cfg", {"Root.ContentClipArea", "Root.Description.Text", "Root.Description.ScrollArea"},
       {"desc_text", "desc_clip"}},
      {"statistics.cfg",
       {"Root.Leaderboard.TableIcon", "Root.Leaderboard.FilterText", "Root.Leaderboard.FilterBtn.Anim",
        "Root.Leaderboard.FilterBtn.Area", "Root.Leaderboard.FilterChooser.Option", "Root.Leaderboard.ClipArea",
        "Root.Leaderboard.TouchScrollArea", "Root.Leaderboard.ListBox.Row01.BackgroundOn",
        "Root.Leaderboard.ListBox.Row10.Value"},
       {"stats_icon", "dummy_filter_btn", "dummy_filter_chooser", "row10_value"}},
      {"statistics_p.cfg",
       {"Root.Leaderboard.TableIcon", "Root.Leaderboard.FilterChooser.Name", "Root.Leaderboard.ListBox.Row05.Name",
        "Root.Leaderboard.ListBox.Row10.BackgroundOff"},
       {"stats_icon", "dummy_filter_chooser", "row01_off"}},
      {"trophies.cfg",
       {"Root.TrophyPanel.TableSwitch.Area", "Root.TrophyPanel.TableSwitch.ClipArea",
        "Root.TrophyPanel.TableSwitch.Icons.Icon01.Icon", "Root.TrophyPanel.TableSwitch.Icons.Icon05.Trophy05",
        "Root.TrophyPanel.Area", "Root.TrophyPanel.Trophy01.Anim", "Root.TrophyPanel.Trophy01.Icon",
        "Root.TrophyPanel.Trophy05.Area", "Root.TrophyPanel.TrophyName", "Root.TrophyPanel.TrophyDesc",
        "Root.TrophyPanel.NoTrophyText"},
       {"trophy_switch_row", "trophy_row", "trophy_row_area"}},
      {"trophies_p.cfg",
       {"Root.TrophyPanel.TableSwitch.Icons.Icon03.Anim", "Root.TrophyPanel.Trophy03.Area", "Root.TrophyPanel.TrophyDesc"},
       {"trophy_switch_row", "trophy_row", "trophy_name"}},
      {"settings.cfg",
       {"Root.Buttons.Menu01.Caption", "Root.Buttons.Menu04.Area", "Root.Buttons.Chooser03.Option",
        "Root.Buttons.Slider03.ScrollAnim", "Root.Buttons.Slider01.SlideArea"},
       {}},
      {"layout_screen.cfg",
       {"Root.Buttons.Chooser07.Option", "Root.Buttons.Menu01.Area", "Root.LayoutModel.DarkenAnim",
        "Root.LayoutModel.HorizontalAnim", "Root.LayoutModel.VerticalAnim"},
       {}},
      {"stereo3d.cfg", {"Root.Settings.ClipArea", "Root.Settings.Slider3D.SlideArea", "Root.Settings.Chooser3D.Option",
                          "Root.Settings.Default.Area"}, {}},
      {"online_settings.cfg", {"Root.Buttons.ClipArea", "Root.Buttons.Chat.Option", "Root.Buttons.Default.Caption"}, {}},
      {"controls.cfg", {"Root.Controls.ClipArea", "Root.Controls.Nudge.ScrollAnim", "Root.Controls.Default.Area"}, {}},
      {"settings_p.cfg",
       {"Root.Buttons.Menu01.Caption", "Root.Buttons.Menu04.Area", "Root.Buttons.Chooser03.Option",
        "Root.Buttons.Slider03.ScrollAnim", "Root.Buttons.Slider01.SlideArea"},
       {}},
      {"layout_screen_p.cfg",
       {"Root.Buttons.Chooser07.Option", "Root.Buttons.Menu01.Area", "Root.LayoutModel.DarkenAnim",
        "Root.LayoutModel.HorizontalAnim", "Root.LayoutModel.VerticalAnim"},
       {}},
      {"stereo3d_p.cfg", {"Root.Settings.ClipArea", "Root.Settings.Slider3D.SlideArea", "Root.Settings.Chooser3D.Option",
                          "Root.Settings.Default.Area"}, {}},
      {"online_settings_p.cfg", {"Root.Buttons.ClipArea", "Root.Buttons.Chat.Option", "Root.Buttons.Default.Caption"}, {}},
      {"controls_p.cfg", {"Root.Controls.ClipArea", "Root.Controls.Nudge.ScrollAnim", "Root.Controls.Default.Area"}, {}},
      {"main_menu_collection.cfg",
       {"Root.Anim", "Root.Matrix.IconArea", "Root.Buttons.Area", "Root.Buttons.Options.Anim",
        "Root.Buttons.Trophy.Area", "Root.Buttons.Leaderboards.Icon", "Root.Buttons.Help.Data",
        "Root.Buttons.DashBoard.Selection"},
       {"icon_area", "buttons_area", "dummy_button01", "dummy_button05"}},
      {"main_menu_collection_p.cfg",
       {"Root.Anim", "Root.Matrix.IconArea", "Root.Buttons.Area", "Root.Buttons.Options.Anim",
        "Root.Buttons.DashBoard.Area"},
       {"icon_area", "buttons_area", "dummy_button03"}},
      {"table_screen.cfg",
       {"Root.Anim", "Root.Buttons.Menu01.Caption", "Root.Buttons.Menu01.Anim", "Root.Buttons.Menu01.Area",
        "Root.Buttons.Menu06.Caption"},
       {}},
      {"table_screen_p.cfg", {"Root.Anim", "Root.Buttons.Menu01.Caption", "Root.Buttons.Menu06.Area"}, {}},
      {"pause_screen.cfg",
       {"Root.Anim", "Root.Buttons.ClipArea", "Root.Buttons.RuleSheet.Caption", "Root.Buttons.Resume.Area",
        "Root.Buttons.Restart.Anim", "Root.Buttons.Statistics.ButtonBG", "Root.Buttons.OpMenu.Selection",
        "Root.Shortcuts.Area", "Root.Shortcuts.Options.Area", "Root.Shortcuts.Trophy.Anim",
        "Root.Shortcuts.Leaderboards.Caption", "Root.Shortcuts.DashBoard.Area"},
       {"dummy_pause01", "dummy_pause05", "pause_clip", "dummy_shortcut04", "pause_shortcut_area"}},
      {"pause_screen_p.cfg",
       {"Root.Anim", "Root.Buttons.ClipArea", "Root.Buttons.RuleSheet.Area", "Root.Buttons.OpMenu.Caption",
        "Root.Shortcuts.Area", "Root.Shortcuts.DashBoard.Anim"},
       {"dummy_pause01", "dummy_pause05", "pause_clip", "dummy_shortcut01", "pause_shortcut_area"}},
      {"multi_pause_screen.cfg",
       {"Root.Anim", "Root.Buttons.ClipArea", "Root.Buttons.Resume.Area", "Root.Buttons.Statistics.Caption",
        "Root.Shortcuts.Area", "Root.Shortcuts.Options.Area"},
       {"dummy_pause02", "pause_clip"}},
      {"multi_pause_screen_p.cfg", {"Root.Buttons.Resume.Area", "Root.Shortcuts.Trophy.Area"}, {"dummy_pause02"}},
      {"ss_pause_screen.cfg",
       {"Root.Anim", "Root.Buttons.Resume.Area", "Root.Buttons.Restart.Caption", "Root.Buttons.Statistics.Area",
        "Root.Shortcuts.Leaderboards.Area"},
       {"dummy_pause03", "pause_clip"}},
      {"ss_pause_screen_p.cfg", {"Root.Buttons.Restart.Area", "Root.Shortcuts.DashBoard.Area"}, {"dummy_pause03"}},
      {"skin_only.cfg", {"Root.Panel", "Root.Panel.UpperTip", "Root.Panel.LowerTip"}, {}},
      {"skin_only_p.cfg", {"Root.Panel", "Root.Panel.UpperTip", "Root.Panel.LowerTip"}, {}},
      {"table_guide.cfg",
       {"Root.Anim", "Root.WindowAnim", "Root.Window.Area", "Root.Window.ViewPanel", "Root.BookPanel.Header",
        "Root.BookPanel.Switch.Area", "Root.BookPanel.Indicator.Area", "Root.BookPanel.Page1.Header",
        "Root.BookPanel.Page3.Text.Text"},
       {"guide_window", "dummy_guide_rim"}},
      {"table_guide_p.cfg",
       {"Root.Anim", "Root.WindowAnim", "Root.Window.Area", "Root.Window.ViewPanel", "Root.BookPanel.Page2.Text.Text"},
       {"guide_window", "dummy_guide_rim"}},
  };
  return rows;
}

// A default layer of layers.cfg and how the kit check shows it: prepare
// runs before the layer's Initialize, show after its PostInitialize, hide
// before its Destroy.
struct LayerRow {
  // Labels the row in failure messages. The pairing with a layer goes by position and not by this
  // name, so the rows must stand in the order of layers.cfg.
  const char* name;
  // Compared with the name the layer's own runtime class reports, so it is the exact class and not
  // one of its bases.
  const char* className;
  // Plain function pointers, so the lambdas in the rows cannot capture anything; what show and
  // hide have in common must live outside them, as shownRequest does.
  void (*prepare)(GUI::cGUILayer&, Rv::Fp::Scene&);
  void (*show)(GUI::cGUILayer&);
  void (*hide)(GUI::cGUILayer&);
};

// These three casts check nothing at run time. Use them just where the class is already settled,
// by a row's place in the table or by the name given to kitLayer.
cTabletDJSkinLayer& skin(GUI::cGUILayer& layer) { return static_cast<cTabletDJSkinLayer&>(layer); }
cGUIMsgBoxLayer& msgBox(GUI::cGUILayer& layer) { return static_cast<cGUIMsgBoxLayer&>(layer); }
cButtonLayer& buttonLayer(GUI::cGUILayer& layer) { return static_cast<cButtonLayer&>(layer); }

// A set of the kit's captions on the first icons: confirm, back and one
// more.
cButtonLayer::cButtonSet& kitButtonSet() {
  // Static, so the reference returned stays valid after the call, whatever the layer does with the
  // set. A repeated call writes the same three entries again and leaves the set as it was.
  static cButtonLayer::cButtonSet set;
  // Must agree with the number of entries set below. The cases rely on it: the layer row expects
  // three shown buttons, and the button bar case expects the fourth, index 3, to be inactive.
  set.m_Count = 3;
  set.SetEntry(0, 0, PureString("BUTTON_SELECT"), true);
  set.SetEntry(1, 1, PureString("BUTTON_BACK"), true);
  set.SetEntry(2, 2, PureString("BUTTON_OPTIONS"), true);
  return set;
}

// A request of the kit's texts: the text's key and the buttons "YES"
// (code 0) and "GUI_NO" (code 1).
RCOReference<cGUIDefaultMsgBoxInstance> yesNoRequest(const char* textKey) {
  // The instance goes into a counted reference at once. Callers pass the bare pointer from Get()
  // to ActivateInstance, so they should keep the returned reference until they have called
  // DeactivateInstance.
  RCOReference<cGUIDefaultMsgBoxInstance> request(new cGUIDefaultMsgBoxInstance());
  request->SetLogName(PureString(textKey));
  // The text is resolved here, at the time of the call, so the suite's texts must already be in
  // place. The message key in use and both button keys are in the list that SetUpTestSuite copies
  // from the string table; a request with another text needs its key added there.
  request->m_Text.set(GUI::gGUI.GetParamHolder()->GetText(PureString(textKey)));
  request->AddButton(0, PureString("YES"));
  request->AddButton(1, PureString("GUI_NO"));
  return request;
}

// The request the message-box row shows.
RCOReference<cGUIDefaultMsgBoxInstance>& shownRequest() {
  // Lives outside the row because show and hide are separate functions without captures, yet hide
  // must deactivate the very instance that show activated.
  static RCOReference<cGUIDefaultMsgBoxInstance> request;
  return request;
}

// The order and the number of rows must match layers.cfg, because
// EveryDefaultLayerActivatesQuietly pairs the two lists by index. A layer added to the file needs
// its row at the same place.
const std::vector<LayerRow>& layerRows() {
  static const std::vector<LayerRow> rows = {
      {"Skin", "cTabletDJSkinLayer", [](GUI::cGUILayer& l, Rv::Fp::Scene& scene) { skin(l).SetScene(&scene); },
       [](GUI::cGUILayer& l) { skin(l).Activate(); }, [](GUI::cGUILayer& l) { skin(l).Deactivate(); }},
      {"MsgBox", "cGUIMsgBoxLayer", [](GUI::cGUILayer&, Rv::Fp::Scene&) {},
       [](GUI::cGUILayer& l) {
         // The reference is stored before its bare pointer is handed over, so the request stays
         // alive through the frames that run between show and hide.
         shownRequest() = yesNoRequest("COMING_SOON_MESSAGE");
         msgBox(l).GetHandlerInterface().ActivateInstance(shownRequest().Get());
       },
       [](GUI::cGUILayer& l) {
         // Runs after the 30 frames of the layer case, so it also demands that the box has
         // finished opening within half a second.
         EXPECT_EQ(msgBox(l).GetState(), cGUIMsgBoxLayerBase::kShown);
         msgBox(l).GetHandlerInterface().DeactivateInstance(shownRequest().Get());
         // Let go just after the deactivation, so the static does not carry a message-box instance
         // on to the end of the program, long after the rig is gone.
         shownRequest() = RCOReference<cGUIDefaultMsgBoxInstance>();
       }},
      {"ButtonLayer", "cButtonLayer", [](GUI::cGUILayer&, Rv::Fp::Scene&) {},
       [](GUI::cGUILayer& l) {
         // The set comes first, so the layer has its buttons when it is activated. The button bar
         // case keeps the same order.
         buttonLayer(l).ChangeButtons(kitButtonSet(), nullptr);
         buttonLayer(l).Activate(0);
       },
       [](GUI::cGUILayer& l) {
         EXPECT_EQ(buttonLayer(l).GetState(), cButtonLayer::kShown);
         // The same three as m_Count in kitButtonSet.
         EXPECT_EQ(buttonLayer(l).GetShownCount(), 3);
         buttonLayer(l).Deactivate(0);
       }},
  };
  return rows;
}

// One rig, one set of open packages and one game holder serve all the cases, since starting them
// is suite work. A case therefore has to undo what it puts into shared objects, such as the skin
// handler, or the next one starts from its leftovers. The scene, the log and the library the
// helpers use come from the base suite.
class GuiKit : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    // Everything below goes through s_rig, so nothing more is set up when the rig does not open.
    // s_game then stays null, which the delete in the tear-down accepts.
    if (!OpenRig(nullptr, false, kWidth, kHeight)) return;
    // The packages are read where the game reads them: in the build folder,
    // through the game's file system.
    rvtest::KitPackages::open(s_rig->holder());
    rvtest::GuiParamHolderDouble& holder = s_rig->holder();
    // The captions' texts from the kit's English table.
    StringTable table;
    // The part before the bar names the package and the part after it the entry inside, the form
    // used for package paths throughout these cases.
    table.addFile(Rv::fileSystem, PureString("txt.rvp|gui"), true, false);
    // Only the keys listed here are copied into the holder, not the whole table. A case that shows
    // a caption with another key has to add it to this list.
    for (const char* key : {"CONTINUE", "OPERATOR_MENU", "MBOK", "YES", "GUI_NO", "COMING_SOON_MESSAGE", "BUTTON_SELECT",
                            "BUTTON_BACK", "BUTTON_OPTIONS", "GUI_PAGE_1", "GUI_PAGE_2", "GUI_PAGE_3"}) {
      const Rv::PureUcs2 text = table.getData(PureString(key));
      // The text is copied by its length into a string of the holder's own, which matters because
      // the table is a local of this function. The cast reads the table's 16-bit units as char16_t
      // units without converting them.
      holder.texts[key] = std::u16string(reinterpret_cast<const char16_t*>(text.data()), std::size_t(text.length()));
    }
    // Set-up runs before there is a case whose log could be checked, so its messages are caught
    // separately. They are kept as a string, since the capture itself ends with this function, and
    // the first case reports them.
    rvtest::LogCapture start(GUI::log_gui);
    s_rig->initialize();
    s_startLog = start.text();
    // The game's holder beside the rig's: the menu scene of the layers.
    s_game = new cQOMGUIParamHolder();
  }
  // Takes things down from the top: the game's holder, the skin handler and the message-box
  // handler go while the packages and the rig are still there, then the packages, and the base
  // suite's rig last.
  static void TearDownTestSuite() {
    delete s_game;
    // The pointer is static and outlives this suite. Clearing it keeps a repeated run in the same
    // process, as with --gtest_repeat, from deleting the old holder a second time if the rig does
    // not open then.
    s_game = nullptr;
    gGUISkinHandler.Shutdown();
    // The message-box layers made the handler.
    if (cGUIMsgBoxHandler* handler = PlatformLib::Singleton<cGUIMsgBoxHandler>::Take()) {
      handler->Unregister();
      handler->Shutdown_AtExit();
    }
    rvtest::KitPackages::close();
    GuiMovieSuite::TearDownTestSuite();
  }
  void TearDown() override {
    // Checked before the base suite tears down, so it covers the messages of the case itself. This
    // is what gives the cases that merely load or activate something their force: a reader that
    // complains but carries on still fails them.
    EXPECT_TRUE(m_log.messages.empty()) << "the GUI logged:\n" << m_log.text();
    GuiMovieSuite::TearDown();
  }

  // The movie of the kit's package, initialised, loaded and shown.
  Rv::SharedPointer<cGUIRVMovie> kitMovie(const char* file) { return kitMovie(file, m_scene); }
  // Takes the scene as a parameter so that a case can put its movies into the menu scene of the
  // layers instead of the suite's own. The order is fixed: Initialize registers what the movie
  // needs, the load brings it in, and PostInitialize works on loaded data. Callers call Show and
  // Hide themselves.
  Rv::SharedPointer<cGUIRVMovie> kitMovie(const char* file, Rv::Fp::Scene& scene) {
    Rv::SharedPointer<cGUIRVMovie> made(new cGUIRVMovie(PureString(file)));
    // An EXPECT and not an ASSERT, because ASSERT returns without a value and would not compile in
    // a function that returns a movie.
    EXPECT_TRUE(made->Initialize(s_rig->holder().GetLoadRepository(), &lib(), &scene)) << file;
    loadAndUpload();
    made->PostInitialize();
    return made;
  }
  // The frame through the kit's portrait camera (Cam_GUI's frame).
  std::vector<u8> draw() { return draw(m_scene); }
  // Draws whatever is visible in the scene given, so a case must pass the scene its movies were
  // built into; the other one would give a picture without them.
  std::vector<u8> draw(Rv::Fp::Scene& scene) { return rvtest::drawKitFrame(scene, s_rig->holder(), kWidth, kHeight); }

  // The default layer of layers.cfg by name, initialised and uploaded.
  Rv::SharedPointer<GUI::cGUILayer> kitLayer(const char* name) {
    // The whole file is turned into layers although one is wanted. The others are released with
    // this array when the function returns, without ever being initialised, so a message about
    // their movies cannot disturb the case.
    Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
    GUI::cGUILayer::CreateLayersFrom(PureString("gui_cfg_iphone.rvp|layers.cfg"), layers);
    for (s32 i = 0; i < layers.count(); ++i) {
      // A counted copy, which keeps the chosen layer alive once the array is gone.
      Rv::SharedPointer<GUI::cGUILayer> layer = layers[i];
      if (layer->GetLayerName() != PureString(name)) continue;
      // The same four steps as in the layer case: register, load, upload, then finish on the
      // uploaded data. From here on the caller is responsible for the layer and calls Destroy when
      // done.
      layer->Initialize(s_rig->holder().GetLoadRepository(), &lib());
      loadAndUpload();
      layer->Upload(s_rig->holder().GetUploadRepository());
      layer->PostInitialize();
      return layer;
    }
    // ADD_FAILURE records the failure but does not leave the function, so a null pointer is
    // returned after it. Callers must test the result before they dereference it.
    ADD_FAILURE() << "layers.cfg has no layer " << name;
    return Rv::SharedPointer<GUI::cGUILayer>();
  }

  // Null until SetUpTestSuite has run to its end. Two cases draw its menu scene: the pause screen
  // and the button bar.
  static inline cQOMGUIParamHolder* s_game = nullptr;
  static inline std::string s_startLog;
};

TEST_F(GuiKit, StartUpConfigurationLoadsItsFontsMaterialsAndTextures) {
  // The one place where messages of the start-up are reported; the check in TearDown sees only
  // what is logged during a case.
  EXPECT_TRUE(s_startLog.empty()) << s_startLog;
  GUI::cGUIFontStorage& fonts = lib().GetFontStorage();
  ASSERT_EQ(fonts.GetFontCount(), 2);
  // The order counts as well as the presence: the button bar case compares its captions with the
  // atlas of font 0.
  EXPECT_EQ(fonts.ClaimFontIndex(PureString("gui_font.fnt")), 0);
  EXPECT_EQ(fonts.ClaimFontIndex(PureString("gui_font_large.fnt")), 1);
  // One plain letter and three codes beyond ASCII, the highest being 0x265C, or 9820. A font made
  // with the basic Latin range alone would pass the first and fail the rest.
  for (u16 code : {u16('A'), u16(0xE9), u16(0x2026), u16(0x265C)}) {
    EXPECT_TRUE(fonts.GetFont(0)->HasGlyph(code)) << code;
  }
  ASSERT_EQ(lib().GetTextMaterialCount(), 1);
  EXPECT_NE(lib().GetTextMaterial(0), nullptr);
  // An exact count, so a texture added to the start-up configuration needs this number raised.
  EXPECT_EQ(lib().GetTextures().count(), 8);
}

TEST_F(GuiKit, ColoursAreWholeNumbers) {
  Rv::Config config;
  // Collects what the parser has to say about the file, so a failed load prints the reason and not
  // just false.
  Rv::TextFileMessages messages(PureString("gui_cfg_iphone.rvp|colors.cfg"));
  ASSERT_TRUE(config.eloadFromFile(PureString("gui_cfg_iphone.rvp|colors.cfg"), messages)) << std::string(messages.text().data(), std::size_t(messages.text().length()));
  Rv::ConfigValue* colours = config.find(PureString("Colors"));
  ASSERT_NE(colours, nullptr);
  ASSERT_TRUE(colours->isArray());
  std::vector<s32> values;
  // Goes through the text of each entry to a number, so what is checked is the value the entry
  // converts to and not the way it is written.
  for (s32 i = 0; i < colours->count(); ++i) values.push_back((*colours)[i].string().asS32());
  // The whole list is compared at once, which covers count and order too, and a failure prints
  // both lists. Order matters because colours are referred to by index: entry 3, 0x4060A0, is the
  // blue that the message-box case clears the screen to.
  EXPECT_EQ(values, (std::vector<s32>{0xFFFFFF, 0xFFC020, 0x808080, 0x4060A0, 0xA0C0E0, 0xE04040}));
}

TEST_F(GuiKit, EveryMovieBuildsWithTheNodesItsWidgetsBind) {
  // The movie is made afresh for each row and released at the end of it, so the rows do not see
  // each other's nodes. The trace puts the file's name into any failure, including those raised
  // inside kitMovie.
  for (const MovieRow& row : movieRows()) {
    SCOPED_TRACE(row.file);
    auto movie = kitMovie(row.file);
    // Ends the whole case and not just this row, since the node lookups below need a root. Rows
    // after it are then not looked at.
    ASSERT_NE(movie->GetRoot(), nullptr);
    for (const char* path : row.nodes) EXPECT_NE(movie->GetNode(PureString(path)), nullptr) << path;
    movie->Show();
    // The scene names can be looked up only on a model node. For a root of another kind the cast
    // gives null, which the assertion in the loop turns into a failure if the row lists any names.
    auto* root = dynamic_cast<cGUIRVModelNode*>(movie->GetRoot());
    for (const char* space : row.spaces) {
      ASSERT_TRUE(root && root->GetModel());
      EXPECT_NE(root->GetModel()->findSpaceByName(PureString(space)), nullptr) << space;
    }
    // A few frames so that messages that come up only while the movie runs also reach the log
    // checked in TearDown.
    for (int i = 0; i < 10; ++i) movie->Process(kFrame);
    movie->Hide();
  }
}

TEST_F(GuiKit, TheMessageBoxClipsAreThereByName) {
  auto movie = kitMovie("msgbox_screen.cfg");
  movie->Show();
  // The nodes for the screen, the dimming and a button. All three need both clips, so that they
  // can come in and go out together.
  for (const char* path : {"Root.Anim", "Root.Blackness.Anim", "Root.Window.Button00.Anim"}) {
    SCOPED_TRACE(path);
    auto* node = dynamic_cast<cGUIRVAnimNode*>(movie->GetNode(PureString(path)));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetAnim().GetAnimation(), nullptr);
    // A valid index is zero or more, so a negative one means that the animation has no clip of
    // that name.
    for (const char* clip : {"in", "out"}) EXPECT_GE(node->GetAnim().GetAnimation()->findClipIndexByName(PureString(clip)), 0) << clip;
  }
  auto* button = dynamic_cast<cGUIRVAnimNode*>(movie->GetNode(PureString("Root.Window.Button00.Anim")));
  ASSERT_NE(button, nullptr);
  // Clips that only the button needs, on top of the two checked above.
  for (const char* clip : {"default", "select", "hit", "loop", "popup"}) {
    EXPECT_GE(button->GetAnim().GetAnimation()->findClipIndexByName(PureString(clip)), 0) << clip;
  }
  movie->Hide();
}

TEST_F(GuiKit, EveryDefaultLayerActivatesQuietly) {
  Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
  GUI::cGUILayer::CreateLayersFrom(PureString("gui_cfg_iphone.rvp|layers.cfg"), layers);
  // Must hold before the loop: with more layers than rows, the index below would run past the end
  // of the table.
  ASSERT_EQ(layers.count(), s32(layerRows().size()));
  for (s32 i = 0; i < layers.count(); ++i) {
    const LayerRow& row = layerRows()[std::size_t(i)];
    SCOPED_TRACE(row.name);
    GUI::cGUILayer& layer = *layers[i];
    EXPECT_EQ(std::string(layer.GetClass()->GetName().data(), std::size_t(layer.GetClass()->GetName().length())),
              row.className);
    // Before Initialize, because the skin layer has to know its scene by then; the other two rows
    // do nothing here.
    row.prepare(layer, m_scene);
    layer.Initialize(s_rig->holder().GetLoadRepository(), &lib());
    loadAndUpload();
    layer.Upload(s_rig->holder().GetUploadRepository());
    layer.PostInitialize();
    row.show(layer);
    // Tested before any frame has run: a layer counts as active from the call on, not from the end
    // of its opening animation.
    EXPECT_TRUE(layer.IsActive());
    GUI::gGUI.SetFrameTime(kFrame);  // the frame time the layers' movies run on
    // Half a second, which is the time the state checks in the hide functions allow a layer to
    // open fully.
    for (int f = 0; f < 30; ++f) {
      layer.Process(kFrame);
      layer.PreRender();
    }
    // No frame runs between hide and Destroy, so a layer is taken down here straight after it was
    // told to go. The message-box and button bar cases cover the other way, where the layer is run
    // until it reports itself hidden.
    row.hide(layer);
    layer.Destroy();
  }
}

TEST_F(GuiKit, AYesNoBoxOverTheDimmedScreen) {
  Rv::SharedPointer<GUI::cGUILayer> layer = kitLayer("MsgBox");
  ASSERT_TRUE(layer);
  cGUIMsgBoxLayer& box = msgBox(*layer);
  // A request of its own, held by this local until the box has closed again.
  RCOReference<cGUIDefaultMsgBoxInstance> request = yesNoRequest("COMING_SOON_MESSAGE");
  box.GetHandlerInterface().ActivateInstance(request.Get());
  GUI::gGUI.SetFrameTime(kFrame);
  // A whole second, after which the box must be open and at rest; a picture taken during the
  // opening would change with the slightest shift in timing.
  for (int f = 0; f < 60; ++f) {
    box.Process(kFrame);
    box.PreRender();
  }
  ASSERT_EQ(box.GetState(), cGUIMsgBoxLayerBase::kShown);
  for (s32 i = 0; i < 2; ++i) EXPECT_TRUE(box.GetButton(i).IsVisible()) << i;
  // The layer's own pass over a screen of the kit's blue (colour 3).
  Rv::Graphics& graphics = *s_rig->holder().graphics;
  // Remembered because the drawing below makes the rig's graphics the active one. It is put back
  // after the unlock, so the cases that follow find the state they expect.
  Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
  graphics.lock();
  // Selects the target explicitly, so the clear, the box and the read-back all work on the same
  // buffer whatever was bound before.
  s_rig->holder().context->setBackFrameBuffer();
  graphics.setViewport(0, 0, kWidth, kHeight);
  // 0x4060A0 split into its channels: 64, 96 and 160 out of 255, about 0.25, 0.38 and 0.63. A
  // coloured ground makes the dimming visible in the picture, which black would hide.
  glClearColor(0x40 / 255.0f, 0x60 / 255.0f, 0xA0 / 255.0f, 1);
  // Depth is cleared with the colour, so nothing left from an earlier frame can hide parts of the
  // box.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Called directly and not through draw(), since it is the layer's own render pass that is being
  // compared here.
  box.Render();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // Read while the graphics is still locked and the frame just drawn is in the buffer.
  std::vector<u8> pixels = rvtest::readPixels(kWidth, kHeight);
  graphics.unlock();
  Rv::Graphics::m_activeGraphics = active;
  EXPECT_TRUE(rvtest::matchesGolden("kit_msgbox_yesno", pixels, kWidth, kHeight, 8));
  box.GetHandlerInterface().DeactivateInstance(request.Get());
  // The closing animation needs frames as well; the box counts as hidden only once it has played,
  // here within half a second.
  for (int f = 0; f < 30; ++f) {
    box.Process(kFrame);
    box.PreRender();
  }
  EXPECT_EQ(box.GetState(), cGUIMsgBoxLayerBase::kHidden);
  layer->Destroy();
}

TEST_F(GuiKit, TheMainMenuIsOneScreenLayerWithItsCollectionScreenAndTheInfoPanes) {
  Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
  GUI::cGUILayer::CreateLayersFrom(PureString("gui_cfg_iphone.rvp|main_menu.cfg"), layers);
  // The layers come in the order of the file, which the indices below depend on. They are only
  // built in this case, not initialised, so it checks the structure that the configuration
  // describes and not the movies behind it.
  ASSERT_EQ(layers.count(), 2);
  EXPECT_EQ(layers[1]->GetLayerName(), PureString("InfoPane"));
  auto* menu = dynamic_cast<cQOMScreenLayer*>(layers[0].get());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetLayerName(), PureString("Screens"));
  EXPECT_NE(dynamic_cast<cTabletScreenLayerHandler*>(menu->GetHandler()), nullptr);
  GUI::cGUIScreen* collection = menu->GetScreenByName(PureString("CollectionScreen"));
  ASSERT_NE(collection, nullptr);
  auto* main = dynamic_cast<cCollectionScreen*>(collection->GetHandler());
  // The dynamic cast also ties the configuration to the class: a screen with a handler of another
  // type gives null here.
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->GetCLC(), nullptr);
  // The flag being off is used as the sign that the layout file was read and applied.
  EXPECT_FALSE(main->GetCLC()->m_UseDynamicMatrix) << "collection_layout.cfg did not load";
  EXPECT_NE(menu->GetScreenByName(PureString("LoadingScreen")), nullptr);
  // The options menu and the settings screens it leads to.
  const std::pair<const char*, const char*> settings[] = {
      {"OptionsScreen", "cMenuScreen"},          {"AudioSettings", "cAudioSettingsScreen"},
      {"AFXSettings", "cAFXSettingScreen"},      {"VisualSettings", "cPSP2VisualSettingsScreen"},
      {"Stereo3DSettings", "cPS3VisualSettingsScreen"}, {"OnlineSettings", "cOnlineSettingsScreen"},
      {"LayoutScreen", "cLayoutScreen"},         {"ControlsScreen", "cControlsScreen"}};
  // Compares the class names that the runtime type system reports, so an exact match is required.
  // A dynamic cast would also accept a class derived from the expected one.
  for (const auto& [name, className] : settings) {
    GUI::cGUIScreen* screen = menu->GetScreenByName(PureString(name));
    ASSERT_NE(screen, nullptr) << name;
    ASSERT_NE(screen->GetHandler(), nullptr) << name;
    EXPECT_EQ(screen->GetHandler()->GetClass()->GetName(), PureString(className)) << name;
  }
  GUI::cGUIScreen* table = menu->GetScreenByName(PureString("TableScreen"));
  ASSERT_NE(table, nullptr);
  auto* tableMenu = dynamic_cast<cTableScreen*>(table->GetHandler());
  ASSERT_NE(tableMenu, nullptr);
  ASSERT_NE(tableMenu->GetMenuSet(), nullptr);
  ASSERT_NE(tableMenu->GetMenuSet()->GetMenu(0), nullptr);
  ASSERT_NE(tableMenu->GetMenuSet()->GetMenu(1), nullptr);
  // Menu 0 has five options and menu 1 has two. Asking for menu 2 gives null, which shows that the
  // set ends there.
  EXPECT_EQ(tableMenu->GetMenuSet()->GetMenu(0)->m_Options.count(), 5);
  EXPECT_EQ(tableMenu->GetMenuSet()->GetMenu(1)->m_Options.count(), 2);
  EXPECT_EQ(tableMenu->GetMenuSet()->GetMenu(2), nullptr);
}

// The in-game overlay and the operator menu's buttons (loaded over a table
// by their own suites) and the screens layer.
TEST_F(GuiKit, ThePauseMenuIsTheInGameLayersAndTheScreensLayerMarkedAsThePauseMenus) {
  Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
  GUI::cGUILayer::CreateLayersFrom(PureString("gui_cfg_iphone.rvp|pause_menu.cfg"), layers);
  // The in-game overlay and the operator menu's buttons beside it.
  ASSERT_EQ(layers.count(), 3);
  auto* overlay = dynamic_cast<cInGameGUILayer*>(layers[0].get());
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->GetLayerName(), PureString("InGameGUI"));
  EXPECT_EQ(layers[1]->GetLayerName(), PureString("OpMenuLayer"));
  EXPECT_NE(dynamic_cast<cOpMenuModeLayer*>(layers[1].get()), nullptr);
  auto* screens = dynamic_cast<cQOMScreenLayer*>(layers[2].get());
  ASSERT_NE(screens, nullptr);
  EXPECT_EQ(screens->GetLayerName(), PureString("Screens"));
  // The flag separates this layer from the main menu's, which has the same class, the same layer
  // name and the same kind of handler.
  EXPECT_TRUE(screens->IsPauseMenu());
  EXPECT_TRUE(screens->IsMainScreenLayer());
  EXPECT_NE(dynamic_cast<cTabletScreenLayerHandler*>(screens->GetHandler()), nullptr);
  EXPECT_NE(screens->GetScreenByName(PureString("LoadingScreen")), nullptr);
  for (const char* name : {"PauseScreen", "MultiPauseScreen", "SSPauseScreen", "SkinOnlyScreen", "TableGuide"}) {
    EXPECT_NE(screens->GetScreenByName(PureString(name)), nullptr) << name;
  }
  // Loads quietly (the suite fails on any message of the GUI's log).
  screens->Initialize(s_rig->holder().GetLoadRepository(), &lib());
  loadAndUpload();
  screens->Upload(s_rig->holder().GetUploadRepository());
  screens->PostInitialize();
  // Loading alone must neither make the layer refuse itself nor open it. It is the pause menu that
  // shows it later.
  EXPECT_FALSE(screens->IsRefused());
  EXPECT_FALSE(screens->IsActive());
  screens->Destroy();
}

// A pause screen as the kit's movies make one: the main menu's page (its
// title, home and back) with the row of buttons over it, shown by the pause
// menu's OnPause for a single game in the menu scene of its layers (the
// table is not drawn under an open pause screen). The screen is a
// recording one; the in-game layer and the information pane are the
// recording ones too.
TEST_F(GuiKit, APauseScreenOfTheKitsMovies) {
  // Beside the kit's packages (the suite's folder): a short folder name.
  const std::string file = "pause_menu_seen.cfg";
  // A configuration made for this case: the screens layer with the kit's real movies, but
  // recording classes for the screen's handler, the in-game layer and the information pane. That
  // way the picture needs no running table.
  rvtest::writeFile(file,
                    "Screens = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1 PauseMenu = 1\n"
                    "  BackgroundMovie = main_menu_bg.cfg Handler = { Class = cTabletScreenLayerHandler }\n"
                    "  PauseScreen = { Handler = cGuiRigRecordingScreenHandler Movie = buttons.cfg } }\n"
                    "InGameGUI = { Class = cTestInGameLayer }\nInfoPane = { Class = cTestInfoPaneLayer }\n");
  Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
  GUI::cGUILayer::CreateLayersFrom(view(file), layers);
  ASSERT_EQ(layers.count(), 3);
  // Declared after the layers on purpose. The menu holds bare pointers to them, and locals are
  // destroyed in reverse order, so the menu goes first.
  cGUIPauseMenuObject menu;
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : layers) menu.AddGUILayer(layer.get());
  // Zero is the value for success here, not a count of what was added.
  ASSERT_EQ(menu.addTo(s_rig->holder().GetLoadRepository()), 0);
  loadAndUpload();
  // The layers' uploads alone: the suite's library keeps what the cases
  // before this one left.
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : layers) layer->Upload(s_rig->holder().GetUploadRepository());
  // After the loading and all the uploads, since this step works on finished data.
  menu.postInitialize();
  ASSERT_TRUE(menu.OnPause());
  GUI::gGUI.SetFrameTime(kFrame);
  // One second, so the background page and the buttons have come to rest before the picture is
  // taken.
  for (int f = 0; f < 60; ++f) {
    menu.process(kFrame);
    menu.prerender();
  }
  ASSERT_TRUE(menu.IsPauseMenuActive());
  // The in-game overlay has to step back while the pause menu is open.
  EXPECT_FALSE(menu.GetInGameLayer()->IsActive());
  // Taken from the game holder's menu scene, because that is where the layers put their movies;
  // the suite's own scene would not show them.
  EXPECT_TRUE(rvtest::matchesGolden("pause_menu", draw(s_game->GetMenuScene()), kWidth, kHeight, 8));
  menu.OnDeactivatePauseMenu();
  // The menu stays active while it plays its way out, so it is given half a second before it must
  // report itself closed.
  for (int f = 0; f < 30; ++f) menu.process(kFrame);
  EXPECT_FALSE(menu.IsPauseMenuActive());
  // The suite's graphics library stays up for the cases after this one.
  menu.destroy();
  // Removes the configuration written above, so the folder the cases run in is left as it was.
  std::filesystem::remove(file);
}

TEST_F(GuiKit, TheSplashPlaysOneClipOfOneAndAHalfSecondsInBothOrientations) {
  for (const char* name : {"gui_splash_screen", "gui_splash_screen_p"}) {
    SCOPED_TRACE(name);
    Rv::Fp::Model model;
    // The model and the animation are declared before the repository that fills them, so they
    // outlive it. The calls to add only register them; nothing is read before load_ runs.
    Rv::Fp::Animation animation;
    const std::string file = std::string("gui_iphone.rvp|") + name;
    Rv::LoadRepository load;
    load.add(view(file + ".rvm"), model);
    load.add(view(file + ".rva"), animation);
    ASSERT_TRUE(load.load_(nullptr, false));
    ASSERT_EQ(animation.clips().count(), 1);
    const Rv::Fp::Animation::Clip& clip = animation.clips()[0];
    // Clip times are counted in units of the animation's rate, so the length in seconds is the
    // difference divided by the rate. At a rate of 30, for example, a clip from 0 to 45 lasts 45 /
    // 30 = 1.5 seconds. The tolerance covers float rounding.
    EXPECT_NEAR((clip.end - clip.start) / animation.rate(), 1.5f, 1e-4f);
    EXPECT_NE(model.findSpaceByName(PureString("Cam_Splash")), nullptr);
    EXPECT_NE(model.findSpaceByName(PureString("splash_bar")), nullptr);
  }
}

TEST_F(GuiKit, SkinHandlersMakeTheThreeChangers) {
  // The skin handler is one global object, so the case first drops whatever an earlier one set up.
  // Shutdown is also called when there is nothing to shut down, here and in the suite's tear-down,
  // and has to stay harmless then.
  gGUISkinHandler.Shutdown();
  // Set before Initialize, so the changers already find an answer when they are made.
  gGUISkinHandler.SetFlowChangingQuery(&neverChanging);
  gGUISkinHandler.Initialize(PureString("gui_cfg_iphone.rvp|skin_handlers.cfg"));
  // Handlers are looked up by type, and null means that the configuration did not make one of that
  // type.
  EXPECT_NE(gGUISkinHandler.GetHandler<cGUISkinColorChanger>(), nullptr);
  EXPECT_NE(gGUISkinHandler.GetHandler<cGUISkinTextureChanger>(), nullptr);
  EXPECT_NE(gGUISkinHandler.GetHandler<cTabletDJTextureChanger>(), nullptr);
  gGUISkinHandler.Shutdown();
}

TEST_F(GuiKit, RowOfButtonsWithTheMiddleOneFocused) {
  auto movie = kitMovie("buttons.cfg");
  movie->Show();
  GUI::cGUIComponentGroup group;
  // Only a list for the checks below. The buttons attach themselves to the group passed to their
  // constructor, and this case does not delete them.
  std::vector<cButtonSetButton*> buttons;
  for (int i = 1; i <= 3; ++i) {
    // Gives "Root.Button01" for i = 1. The zero is fixed text, so the pattern holds for one-digit
    // numbers only.
    const std::string path = "Root.Button0" + std::to_string(i);
    buttons.push_back(new cButtonSetButton(&group, movie, view(path), i, 0.0f));
  }
  group.PostInitialize();
  group.Activate();
  for (cButtonSetButton* b : buttons) ASSERT_TRUE(b->IsUsable());
  rvtest::Finger<cBasicNavComponent> finger{*buttons[1]};
  // The finger stays down until after the picture, so the golden frame shows the focused look of a
  // button being touched, not that of one already released.
  finger.touch(GUI::sTouchEventData::kBegan, 0, 0);
  for (int i = 0; i < 60; ++i) {
    // The movie moves first and the components after it, so they work on this frame's pose and not
    // on the last one's.
    movie->Process(kFrame);
    group.Update(kFrame);
  }
  EXPECT_TRUE(buttons[1]->IsFocused());
  EXPECT_FALSE(buttons[0]->IsFocused());
  EXPECT_TRUE(rvtest::matchesGolden("kit_buttons", draw(), kWidth, kHeight, 8));
  finger.touch(GUI::sTouchEventData::kEnded, 0, 0);
  // Two separate calls, the second reporting that the deactivation is complete. No frames run
  // afterwards here, so the case makes both itself.
  group.Deactivate();
  group.Deactivated();
  movie->Hide();
}

TEST_F(GuiKit, SkinPlaneUnderTheDefaultSkin) {
  gGUISkinHandler.Shutdown();
  gGUISkinHandler.SetFlowChangingQuery(&neverChanging);
  // Built before the changers are initialised, so the plane's materials exist when UpdateMaterials
  // applies the default skin to them. Show comes last, so the first visible frame already has the
  // skin.
  auto movie = kitMovie("skin_p.cfg");
  gGUISkinHandler.Initialize(PureString("gui_cfg_iphone.rvp|skin_handlers.cfg"));
  gGUISkinHandler.UpdateMaterials(true);
  movie->Show();
  for (int i = 0; i < 40; ++i) {
    // The handler goes first in each frame, so the movie runs with the skin state of the same
    // frame.
    gGUISkinHandler.Process(kFrame);
    movie->Process(kFrame);
  }
  // Makes sure that the handler has finished preparing before the picture is compared; otherwise a
  // slow change would look like a wrong skin.
  EXPECT_TRUE(gGUISkinHandler.IsGuiSkinChangePrepared());
  EXPECT_TRUE(rvtest::matchesGolden("kit_skin_default", draw(), kWidth, kHeight, 8));
  movie->Hide();
  gGUISkinHandler.Shutdown();
}

TEST_F(GuiKit, TheNewTexturesAreInTheGraphicsPackage) {
  for (const char* name : {"gui_table_icon.rvt", "icon_status_play.rvt", "gui_shortcut_0.rvt", "gui_shortcut_7.rvt",
                           "gui_badge_update.rvt", "gui_badge_tournament.rvt", "gui_badge_first.rvt", "gui_trophy.rvt",
                           "gui_table_icon.rvm", "gui_button_layer.rva", "gui_marker_dot.rva", "gui_table_status.rva",
                           "htp_general_01.rvt", "htp_general_04_p.rvt", "credits_scrolling_01.rvt", "about_02_p.rvt",
                           "gui_book_panel_p.rvm", "gui_book_indicator.rva"}) {
    // Checks that the entries are there and does not open them; their contents are covered by the
    // cases that load the movies.
    EXPECT_TRUE(Rv::fileSystem->exists(view(std::string("gui_iphone.rvp|") + name))) << name;
  }
}

TEST_F(GuiKit, TheCollectionLayoutHoldsTheTablesWithACellToSpare) {
  cCollectionLayoutCreator creator;
  ASSERT_TRUE(creator.Initialize(PureString("collection_layout.cfg")));
  // The upper limit for the tables. The last row below runs right up to it.
  EXPECT_EQ(creator.GetMaxSize(), 40);
  struct Row {
    s32 tables, orientation, x, y;
  };
  // Seven tables in orientation 0 fit 4 x 2 = 8 cells with one to spare. Eight would fill that, so
  // they get 4 x 3 = 12. In orientation 1 seven get 3 x 3 = 9. Thirty get 8 x 5 = 40, and forty
  // get 5 x 8 = 40: at the maximum there is no cell left to spare.
  for (const Row& row : {Row{7, 0, 4, 2}, Row{8, 0, 4, 3}, Row{7, 1, 3, 3}, Row{30, 0, 8, 5}, Row{40, 1, 5, 8}}) {
    std::vector<sTableInfo> tables;
    for (s32 i = 0; i < row.tables; ++i) tables.push_back(sTableInfo{i, -1, nullptr});
    // The same creator is used for all rows, so Create must replace the previous layout completely
    // and not add to it.
    creator.Create(tables.data(), row.tables, row.orientation, 1.0f);
    EXPECT_EQ(creator.GetX(), row.x) << row.tables << " tables, orientation " << row.orientation;
    EXPECT_EQ(creator.GetY(), row.y) << row.tables << " tables, orientation " << row.orientation;
  }
}

// The bar of three shortcut buttons with their captions at the bottom,
// over the four page indicators: the dot (page 2 of 3), the circle (page
// 1 of 4), the bar's marker (page 3 of 5, in colour 2, the colour squares
// of the pages after it) and the page numbers (the second lit).
TEST_F(GuiKit, AButtonBarUnderThePageIndicators) {
  // Keeps the layer alive for the whole case; the plain reference below only borrows it.
  Rv::SharedPointer<GUI::cGUILayer> held = kitLayer("ButtonLayer");
  ASSERT_TRUE(held);
  cButtonLayer& layer = buttonLayer(*held);
  layer.ChangeButtons(kitButtonSet(), nullptr);
  layer.Activate(0);
  // The indicators' movies go into the same scene as the button layer's, so that one frame shows
  // both.
  Rv::Fp::Scene& scene = s_game->GetMenuScene();
  GUI::cGUIComponentGroup group;
  std::vector<Rv::SharedPointer<cGUIRVMovie>> movies;
  std::vector<cIndicatorInterface*> faces;
  // Loads a movie into the scene, binds the component to the node at the path and puts it into the
  // group. The binding must be done before the group's PostInitialize. The parameter has the
  // common base type, so the cast back needs a component derived from cBasicGUIComponent, which
  // the compiler does not check.
  const auto add = [&](const char* file, const char* path, GUI::cGUIComponent* component) {
    movies.push_back(kitMovie(file, scene));
    movies.back()->Show();
    static_cast<cBasicGUIComponent*>(component)->SetNode(movies.back(), PureString(path));
    group.AddComponent(component);
  };
  auto* dots = new cIndicatorHandlerComponent();
  auto* circle = new cCircleIndicatorHandlerComponent();
  auto* bar = new cWIIUIndicatorHandlerComponent();
  auto* pages = new cQB3IndicatorHandlerComponent();
  add("indicator_dots.cfg", "Root.Dots", dots);
  add("indicator_circle.cfg", "Root.Circle", circle);
  add("indicator_bar.cfg", "Root.Bar", bar);
  add("indicator_pages.cfg", "Root.Buttons", pages);
  group.PostInitialize();
  // The size comes before the selection, which refers to it. Selections count from zero: 1 is page
  // 2 of 3 here, 0 is page 1 of 4 for the circle, and 2 is page 3 of 5 for the bar.
  dots->SetSize(3);
  dots->SetSelected(1);
  circle->SetSize(4);
  circle->SetSelected(0);
  bar->SetSize(5);
  bar->SetSelected(2);
  group.Activate();
  // Takes a position and the page count together: 1.5 of 3 lights the second number. Unlike the
  // sizes above, it is set once the group is active.
  pages->SetPosition(1.5f, 3);
  GUI::gGUI.SetFrameTime(kFrame);
  for (int f = 0; f < 60; ++f) {
    // The layer runs its own movie, so only the indicators' movies need the extra loop, and their
    // components follow after it.
    layer.Process(kFrame);
    layer.PreRender();
    for (auto& movie : movies) movie->Process(kFrame);
    group.Update(kFrame);
  }
  ASSERT_EQ(layer.GetState(), cButtonLayer::kShown);
  for (s32 i = 0; i < 3; ++i) {
    // A caption that found no text or no glyphs would have no width, so a lower bound proves that
    // real text was laid out without tying the case to an exact measure.
    EXPECT_GT(layer.GetButton(i)->CaptionWidth(), 0.2f) << i;
    EXPECT_TRUE(layer.GetButton(i)->HasIcon()) << i;
  }
  EXPECT_FALSE(layer.GetButton(3)->IsActive());
  // Each caption keeps its font's atlas after the row was rebuilt (the
  // layer hides and shows the buttons when it builds them).
  for (s32 i = 0; i < 3; ++i) {
    // Looks the caption up afresh in the layer's current movie and not through the button, so it
    // sees the node that is really drawn.
    cGUIRVMovieNodeOwner caption;
    caption.Set(layer.GetCurrentMovie(), view("Root.ButtonSet.Button" + std::to_string(i + 1) + ".Caption"));
    ASSERT_NE(caption.AsText(), nullptr);
    const Rv::EffectMaterial& material = *caption.AsText()->Material();
    // Stays null if the material has no parameter of that name, and the comparison with the font's
    // texture below then fails.
    const Rv::Texture* sampled = nullptr;
    for (const Rv::EffectMaterial::Parameter& p : material.parameters) {
      if (p.name == PureString("textureSampler")) sampled = p.texture.get();
    }
    EXPECT_EQ(sampled, lib().GetFontStorage().GetFont(0)->m_Texture) << i;
  }
  EXPECT_TRUE(rvtest::matchesGolden("kit_button_layer", draw(scene), kWidth, kHeight, 8));
  group.Deactivate();
  group.Deactivated();
  for (auto& movie : movies) movie->Hide();
  layer.Deactivate(0);
  // Lets the bar leave the screen, so that Destroy meets a layer that is already hidden.
  for (int f = 0; f < 30; ++f) layer.Process(kFrame);
  EXPECT_EQ(layer.GetState(), cButtonLayer::kHidden);
  layer.Destroy();
}

// A table icon of the kit selected alone, with every badge: an update
// (its arrow bobbing), a tournament, first place among friends, the
// middle of five trophies (one unlocked achievement) and the play status.
TEST_F(GuiKit, ATableIconWithItsBadges) {
  rvtest::TableMenuServicesDouble services;
  // Table 7 and achievement 301 are the same numbers as in the catalogue row below. The badges
  // depend on that match, so change them together.
  services.tournaments = {7};
  services.unlocked = {301};
  cFriendsLBNode& friends = services.board(107);
  friends.m_HasData = true;
  friends.m_EntryCount = 3;
  // Index 0 is the top of the three entries, which is what brings up the first-place icon.
  friends.m_OwnIndex = 0;
  friends.m_FirstScore = 5000;
  friends.m_Stamp = 1;
  // Declared before the catalogue, the movie and the group, which get its address, so it is
  // destroyed after them. It is uploaded here because the suite's own loading step does not know
  // of it.
  cGUIRVTexture icon;
  icon.Create(PureString("gui_table_icon.rvt"), true);
  icon.Upload();
  rvtest::FixtureCatalogue catalogue;
  catalogue.set({{7, -1, {301}}}, {&icon});
  cPreviewTableInfo* preview = catalogue.preview();
  preview->m_UpdatetoVersion = 5;
  // The entry for table 7 exists only once the catalogue has been set, so the preview is attached
  // after that. The lookup result is used without a test and relies on that order.
  gTableInfoHolder.FindTableInfoPtrByContextID(7)->m_Preview = preview;
  auto movie = kitMovie("table_icon.cfg");
  GUI::cGUIComponentGroup group;
  auto* cell = new cCollectionIconComponent(&group, movie, 0);
  group.PostInitialize();
  group.Activate();
  // The cell is activated first, then given its table, and selected last, so the selection acts on
  // a cell that already has its icon.
  cell->Activate();
  cell->SetTableID(7, &icon, nullptr);
  cell->OnSelect(0, 1);
  GUI::gGUI.SetFrameTime(kFrame);
  // The arrow keeps bobbing, so there is no resting pose to wait for. The fixed number of fixed
  // steps is what makes the picture the same on each run; changing either one changes the golden
  // frame.
  for (int f = 0; f < 40; ++f) {
    movie->Process(kFrame);
    group.Update(kFrame);
  }
  for (const char* badge : {"UpdateIcon", "TournamentIcon", "FirstPlaceIcon", "Status"}) {
    EXPECT_TRUE(cell->Node(badge).GetNode()->IsVisible()) << badge;
  }
  // The five places count from zero, so a single trophy in the middle stands at index 2, with two
  // places on each side.
  EXPECT_TRUE(cell->IsTrophyShown(2));
  EXPECT_EQ(cell->GetTrophyCount(), 5);
  // The sparks of an icon selected alone, gone with the selection.
  ASSERT_NE(cell->Particle(), nullptr);
  EXPECT_TRUE(cell->Node("Particle").GetNode()->IsVisible());
  EXPECT_TRUE(rvtest::matchesGolden("kit_table_icon", draw(), kWidth, kHeight, 8));
  cell->OnDeselect(0, 1);
  // The sparks are not required to vanish at once; the selection has the same 40 frames to fade as
  // it had to build up.
  for (int f = 0; f < 40; ++f) {
    movie->Process(kFrame);
    group.Update(kFrame);
  }
  EXPECT_FALSE(cell->Node("Particle").GetNode()->IsVisible());
  group.Deactivate();
  group.Deactivated();
  movie->Hide();
}

}  // namespace
