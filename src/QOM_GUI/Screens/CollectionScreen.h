#pragma once
// cCollectionScreen ("cCollectionScreen", below cDelayedActivationScreen):
// the main menu. Every table of the catalogue is an icon of the table
// collection on "Root.Matrix" (id 9); beside it the main menu's buttons:
//
//   id  node                         action (delay)
//   1   "Root.Buttons.Options"       "OptionsScreen" (0.05 s)
//   2   "Root.Buttons.Trophy"        "TrophyScreen" (0.1 s)
//   3   "Root.Buttons.Leaderboards"  "LBScreen" once signed in (0.15 s)
//   4   "Root.Buttons.Help"          "HelpScreen" (0.2 s)
//   6   "Root.Buttons.DashBoard"     the game service's dashboard and
//                                    cOpenDashboardMenuEvent (0.25 s;
//                                    shown from system version 6.0 on)
//
//   CollectionScreen = { Handler = { Class = cCollectionScreen CLCConfig = collection_layout.cfg }
//                        Movie = main_menu_collection.cfg MovieP = main_menu_collection_p.cfg }
//
// Keys (defaults): UseLayout (1: the buttons laid out in a row inside
// "Root.Buttons.Area", the area layout's id 10; off: where the movie puts
// them), Padding (0) and HAlign (1) of that row, CLC (a
// cCollectionLayoutCreator) or CLCConfig (the name of a layout
// configuration; one the loader refuses leaves the dynamic layout, with a
// log line).
//
// Browsing: 30 frames after the focus last moved onto an icon, its table
// becomes the active table (gActiveTableID) and the GUI skin follows; a
// startable table newly settled on speaks its name (the catalogue's name
// voice-over, unless it is playing already); settling again on the table
// announced last, also after moving away and back within the 30 frames,
// says nothing. Pressing the focused icon of
// a visible table makes it the active table (the button-press sound when
// it was the active one already, else its voice-over or that sound) and
// opens "TableScreen" when the table can be started. The first activation
// without an active table makes the catalogue's first entry the active
// one. Leaving plays "out"; Deactivated sees the last activation's
// parameter. A catalogue without a table that can be started shows its
// empty cells, and each activation then says so in a message box
// (kNoTablesText, "MBOK").
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class cButtonSetButton;
class cCollectionLayoutCreator;
class cGUIAreaLayoutComponent;
class cTableCollectionComponent;

class cCollectionScreen : public cDelayedActivationScreen {
  GUI_CLASS(cCollectionScreen, cDelayedActivationScreen)

 public:
  enum eWidget : s32 {
    kOptionsId = 1,
    kTrophyId = 2,
    kLeaderboardsId = 3,
    kHelpId = 4,
    kDashBoardId = 6,
    kCollectionId = 9,
    kAreaId = 10,
  };
  // The text key of the message of a catalogue with nothing to play.
  static constexpr const char* kNoTablesText = "NO_TABLES_INSTALLED";
  // Frames from the last move of the focus to the settled selection.
  static constexpr s32 kSettleFrames = 30;
  // From this system version on the dashboard button shows.
  static constexpr f32 kDashBoardVersion = 6.0f;

  cCollectionScreen() = default;
  ~cCollectionScreen() override;

  void OnInitialize(Rv::LoadRepository& load) override;
  void OnUpload(Rv::UploadRepository& upload) override;
  void SetupNodes() override;
  void Activate(s32 param) override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void OnUpdate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void OnComponentEvent(s32 event, s32 widgetId) override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }

  // The layout creator (owned); a new one replaces the old.
  void SetCLC(cCollectionLayoutCreator* creator);
  void SetCLCConfig(const Rv::PureString& name);
  cCollectionLayoutCreator* GetCLC() const { return m_CLC; }

  cTableCollectionComponent* GetTables() const { return m_Tables; }
  cButtonSetButton* GetButton(s32 id) const;
  cGUIAreaLayoutComponent* GetAreaLayout() const;
  s32 GetCountdown() const { return m_Countdown; }
  s32 GetAnnounced() const { return m_Announced; }
  const cGUIRVTexture& GetIconTexture() const { return m_IconTexture; }

  GUI_MEMBER(bool, UseLayout, true)
  GUI_MEMBER(s8, Padding, 0)
  GUI_MEMBER(s8, HAlign, 1)

 private:
  void Settle();
  void Choose(s32 iconIndex);
  void OnButton(s32 id);
  void SignedInForLeaderboards(bool signedIn);
  // Plays a wave of the GUI sound set through the GUI's holder.
  static void Play(s32 sound);

  cTableCollectionComponent* m_Tables = nullptr;
  cCollectionLayoutCreator* m_CLC = nullptr;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVTexture m_IconTexture;
  s32 m_Countdown = 0;
  s32 m_Announced = -1;
};
