#pragma once
// What the table engine (`VTTable`) runs of its singleton objects in its
// initialization, frame and reset, beside TableServices.h. The table finds
// each singleton by its class name in the engine's type manager (the one
// object of "CameraManager", "OperatorMenu", "SettingsHandler") and
// reaches it through the interface here, so that whichever class registers
// under that name serves, as long as it derives from the interface. The
// stuck-ball watchdog ("StickBarrier"), the display object ("DotMatrix")
// and the table-wide lamp registry are driven through StickBarrierServices,
// DotMatrixServices and LampRegistry (TableServices.h).
//
// Every operation is run on the main thread, in the frame order the table
// engine documents (Runtime/VTTable.h).
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"

#include "rv/PureString.h"
#include "rv/Types.h"

// The singleton of that class name as interface I; null when the engine
// has none, or when the object does not implement I.
template <class I>
I* FindSingleton(VTEngine& engine, const char* className, bool required = false) {
  return dynamic_cast<I*>(engine.GetTypeManager().GetSingleton(Rv::PureString(className), required));
}

// The camera manager ("CameraManager").
class CameraFrameServices {
 public:
  // The camera's frame; false asks the table to stop the controller's
  // vibration and hold the table still.
  virtual bool Process() = 0;
  // Follows the moving balls (every stepped frame, early).
  virtual void ProcessBallMoving() = 0;

 protected:
  ~CameraFrameServices() = default;
};

// The operator (service) menu ("OperatorMenu").
class OperatorMenuServices {
 public:
  // Whether the menu is open now; while it is, it runs in place of the
  // controller interfaces and draws on the display itself.
  virtual bool IsOpen() = 0;
  // The open menu's frame (input, navigation, drawing).
  virtual void Process() = 0;
  // Closes the menu: its focused element is cleared.
  virtual void Close() = 0;
  // True when every adjustment holds its factory value.
  virtual bool IsFactorySettings() = 0;
  // Factory settings forced for this game (an online game); the flag is
  // cleared when the menu is opened.
  virtual void SetForceFactory() = 0;
  virtual bool IsForceFactory() = 0;
  // --- Opening: the menu opens on this table's engine and no longer forces
  // the factory settings (the table has reset itself, committed its
  // storage and switched the host to the menu's mode first). A menu that
  // cannot open does nothing.
  virtual void Activate() {}

 protected:
  ~OperatorMenuServices() = default;
};

// What the open operator menu uses of its table: the frame's menu input,
// the table's reset and the display overlay. The menu finds it as its
// engine; an engine that is no such table gives the neutral answers here
// (no input, nothing reset or switched).
class OperatorMenuTable {
 public:
  struct Input {
    // Buttons pressed in this frame and not in the previous one.
    u32 pressed = 0;
    // Axis 0 of the stick in the previous frame and in this one (-1..1).
    f32 stickBefore = 0.0f;
    f32 stickNow = 0.0f;
  };
  virtual Input MenuInput() { return {}; }
  // The table's own reset (the menu's "end").
  virtual void MenuResetTable() {}
  // The host's operator-menu overlay: on (size 3, centred) or off; its
  // size (0 off, 1 small, 2 medium, 3 large) and position (-1 centre, 0
  // top left, 1 top centre, 2 top right, 3 bottom left, 4 bottom right).
  virtual void MenuSetOverlay(bool /*on*/) {}
  virtual void MenuSetOverlaySize(s32 /*size*/) {}
  virtual void MenuSetOverlayPosition(s32 /*position*/) {}

  // The engine's table, or the neutral one.
  static OperatorMenuTable& Of(VTEngine* engine) {
    static OperatorMenuTable neutral;
    OperatorMenuTable* table = engine ? engine->Services().Get<OperatorMenuTable>() : nullptr;
    return table ? *table : neutral;
  }
  virtual ~OperatorMenuTable() = default;
};

// --- The settings handler's table: the permanent storage its groups live
// in, the commit that writes it to the player's profile, the table-wide
// switch between the audits' since-reset and all-time values, and the
// multiplayer kind (-1 side-by-side, 1 online, 0 otherwise) at which
// audits are not written. The handler finds it as its engine; an engine
// that is no such table gets a neutral one (OperatorMenu/SettingsHandler.h).
class PermanentStorage;

class SettingsTable {
 public:
  virtual PermanentStorage& SettingsStorage() = 0;
  // True when the storage was saved whole and reached the player's profile
  // file; false leaves the values in memory for the next commit.
  virtual bool CommitSettings() { return false; }
  virtual bool GetAllTimeAudits() { return m_neutralAllTime; }
  virtual void SetAllTimeAudits(bool on) { m_neutralAllTime = on; }
  virtual s32 GetMultiplayerKind() { return 0; }

  virtual ~SettingsTable() = default;

 private:
  bool m_neutralAllTime = false;
};
// --- (end of the settings handler's table)

// The operator menu's adjustments ("SettingsHandler").
class SettingsServices {
 public:
  // Every adjustment applied to its objects (at every reset).
  virtual void ApplyAllSettings() = 0;
  virtual s32 GetDifficulty() = 0;
  virtual s32 GetPreset() = 0;

  // --- The statistics (the audits): their number, the localized name of
  // statistic i and its value as text (flag: the form the menu asks for).
  // None by default.
  virtual s32 GetStatsNum() { return 0; }
  virtual VTUcs2 GetStatName(s32 /*i*/) { return VTUcs2(); }
  virtual VTUcs2 GetStatValue(s32 /*i*/, bool /*flag*/) { return VTUcs2(); }

 protected:
  ~SettingsServices() = default;
};

