#pragma once
// InitAppObject: the first flow object of the game. It performs one start-up
// step per frame, so that the display keeps refreshing, and ends by changing
// the flow to the GUI's start-up object:
//
//   0 PreInit               nothing
//   1 ObtainGameDataPath    empties the game-data path
//   2 ApplyPatchData        nothing
//   3 InitGame              installs its error handler on the file system;
//                           game configuration; metrics
//   4 ApplyLanguageSettings the system language, "Mil" for Italian; texts
//   5 InitPlatform          the controller's first device
//   6 LoadGameData          search paths, GUI, GUI sounds, skins, table
//                           catalogue, data package, profile, achievements,
//                           net
//   7 PreChangeGameFlow     leaderboard holders
//   8 ChangeGameFlow        once no change is in progress: the table flow
//                           object of the direct start (once), else the GUI
//                           starter; repeated every frame until a change is
//                           under way
//
// From step 3 until it is destroyed, a failed read of a file of the global
// file system ends that file's reader: the error handler logs it and
// unwinds (Rv::LoadError) to the step, which goes on with its next reader. IphoneInitAppObject is the platform's start-up object.
#include "Game/GameFlow.h"

#include "rv/ErrorHandler.h"
#include "rv/Types.h"

class InitAppObject : public GameFlowObject {
 public:
  class ErrorHandler : public Rv::InputStreamErrorHandler {
   public:
    explicit ErrorHandler(InitAppObject* owner) : m_owner(owner) {}
    // Tells the owner, then throws Rv::LoadError.
    void onError(const Rv::SysError& error, const Rv::PureString& what) override;

   private:
    InitAppObject* m_owner;
  };

  // A new IphoneInitAppObject at step 0.
  static InitAppObject* Create();

  void process(float dt) override;
  void render() override;
  void destroy() override;

  virtual void onError() {}
  virtual void PreInit();
  virtual void ObtainGameDataPath();
  virtual void ApplyPatchData();
  virtual void InitGame();
  virtual void ApplyLanguageSettings();
  virtual void InitPlatform();
  virtual void LoadGameData();
  virtual void PreChangeGameFlow();
  virtual void ChangeGameFlow();

  s32 step() const { return m_step; }
  // Read errors reported since step 3.
  s32 readErrors() const { return m_readErrors; }

  // The table context id of a direct start (--table), -1 for none.
  static void setDirectStartTable(int contextId) { s_directTable = contextId; }
  static int directStartTable() { return s_directTable; }
  // Whether a direct start was asked for and its change failed (the GUI
  // starter took over).
  static bool directStartFailed() { return s_directStartFailed; }
  static void resetDirectStart() {
    s_directTable = -1;
    s_directStartFailed = false;
    s_directGameType = 0;
  }
  // The game type the direct start plays its table with: 0 single play, 2
  // to 4 a hot-seat game of that many players (--players).
  static void setDirectStartGameType(int type) { s_directGameType = type; }
  static int directStartGameType() { return s_directGameType; }

 protected:
  InitAppObject() : m_errorHandler(this) {}

  // The file system's error handler back to the neutral one, if it is
  // still this object's.
  void releaseErrorHandler();

  ErrorHandler m_errorHandler;
  s32 m_step = 0;
  s32 m_readErrors = 0;
  bool m_directStartTried = false;
  // Without a GUI starter the first startable table was looked for.
  bool m_withoutMenusTried = false;

 private:
  friend class ErrorHandler;
  static inline int s_directTable = -1;
  static inline bool s_directStartFailed = false;
  static inline int s_directGameType = 0;
};

class IphoneInitAppObject : public InitAppObject {
 public:
  IphoneInitAppObject() = default;
  void ObtainGameDataPath() override;
  void ApplyLanguageSettings() override;
};
