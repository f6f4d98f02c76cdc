#pragma once
// The orientation layer under every game screen: a screen with a landscape
// and a portrait movie, and the handler base that re-binds its nodes when
// the movie changes.
//
// cOrientedScreen: the screen the tablet screen-layer handlers make for each
// screen entry ("Movie" landscape, "MovieP" portrait; without MovieP the
// landscape movie serves both), and the info panes make without a
// collection. Built with the landscape movie current. Activate asks the
// handler's orientation: 1 and 3 choose the portrait movie, 0 and 2 the
// landscape one; only a change of movie re-binds the screen and tells the
// handler (OnOrientationChanged), so 0 -> 2 tells nothing.
//
//   Initialize: both movies linked to the screen layer's landscape and
//               portrait movies (a screen of a cQOMScreenLayer), both
//               initialised, the handler's OnInitialize, the group, then
//               the screen bound to the current movie's root;
//   Update:     only while active;
//   Deactivated: the handler, the group, inactive, the movie hidden; the
//               navigation layout is not told.
//
// A handler that is not a cOrientedScreenHandler (a plain screen handler of
// a configuration) gets its movie chosen by the collection's orientation
// and is told nothing. A movie that fails to load is logged and the screen
// reports it (IsLoaded), so its collection never navigates to it.
//
// cOrientedScreenHandler (abstract, "cOrientedScreenHandler"):
// OnOrientationChanged runs SetupNodes, then gives the screen's current
// movie to every component of the group that follows movie changes
// (AutoHandleMovieChange). GetOrientation is the collection's (0 to 3),
// the GUI root's for a screen without one.
//
//   class cOptionsScreen : public cOrientedScreenHandler {
//     GUI_CLASS(cOptionsScreen, cOrientedScreenHandler)
//     void SetupNodes() override { m_Title.Set(m_Screen->GetMovie(), "Root.Title"); }
//   };
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"

#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cGUIRVMovie;

class cOrientedScreenHandler : public GUI::cGUIScreenHandler {
  GUI_ABSTRACT_CLASS(cOrientedScreenHandler, GUI::cGUIScreenHandler)

 public:
  virtual void OnOrientationChanged(s32 orientation);
  virtual void SetupNodes() = 0;
  virtual s32 GetOrientation() const;
};

class cOrientedScreen : public GUI::cGUIScreen {
 public:
  // Takes the handler (null: the base handler). An empty portrait name
  // makes the landscape movie serve both orientations.
  cOrientedScreen(GUI::cGUIScreenHandler* handler, const Rv::PureString& name, const Rv::PureString& movieName,
                  const Rv::PureString& moviePortraitName, GUI::cGUIScreenCollection* collection);

  void Initialize(Rv::LoadRepository& load, cGraphicsLib* lib, Rv::Fp::Scene* scene) override;
  void PostInitialize() override;
  void Activate(u32 param) override;
  void Deactivated() override;
  void Update(f32 dt) override;

  const Rv::SharedPointer<cGUIRVMovie>& GetLandscapeMovie() const { return m_LandscapeMovie; }
  const Rv::SharedPointer<cGUIRVMovie>& GetPortraitMovie() const { return m_PortraitMovie; }
  // The handler as an oriented one (null for other handlers).
  cOrientedScreenHandler* GetOrientedHandler() const { return m_OrientedHandler; }

  static bool IsPortrait(s32 orientation) { return orientation == 1 || orientation == 3; }

 private:
  s32 CurrentOrientation() const;
  bool InitializeMovie(const Rv::SharedPointer<cGUIRVMovie>& movie, Rv::LoadRepository& load, cGraphicsLib* lib,
                       Rv::Fp::Scene* scene);

  Rv::SharedPointer<cGUIRVMovie> m_LandscapeMovie;
  Rv::SharedPointer<cGUIRVMovie> m_PortraitMovie;
  cOrientedScreenHandler* m_OrientedHandler = nullptr;
};
