#pragma once
// GUI skins: the menus take on the look of the selected table. A skin is
// named by the table's context id (-1: no table, the default look).
//
// cGUISkinHandler (one global gGUISkinHandler) holds the skin changers that
// "skin_handlers.cfg" creates (reflective classes deriving from
// cGUISkinChangerInterface, in file order). SetGuiSkin only records the
// wanted skin; Process, in each half step of the frame, starts a load of
// the wanted skin when it differs from the current one and the game flow is
// not changing, through a cLoadSkinJob on the "FileIO" queue:
//   start: every changer's OnStartLoad(skin, repository, file system);
//   run:   every changer's OnLoad, then the job's load repository and the
//          texture registry's pending entries are loaded;
//   done:  every changer's OnLoadFinished, then the texture and material
//          managers are brought up to date.
// Jobs run to their end inside Start here, so a change usually completes in
// the step that starts it; the handler still polls the job, so one that
// finishes later works the same. A completed change fires the skin-loaded
// event with the skin. Each changer's Process runs after the load step.
//
// Skin folders and model names come from table packages: one that is
// absolute (outside the game's data folder, the player's library folder and
// the trusted roots) or that holds a ".." component is refused with a
// message (SafeSkinPath). While a job loads a skin, the table's accepted
// skin folder is a trusted root of the loaders (Rv::LoadRepository), so
// that its files load from an absolute folder too; names there still may
// not leave it.
//
// Main thread only.
#include "GUI/RTISystem/ClassRTI.h"
#include "Process/PlatformLib/Event.h"
#include "Process/PlatformLib/Job.h"
#include "Process/PlatformLib/ReferenceCounting.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/LoadRepository.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace Rv {
class FileSystem;
}

class cTableInfoBase;

class cGUISkinChangerInterface : public Rv::ReferenceCounted {
  GUI_ABSTRACT_ROOT_CLASS(cGUISkinChangerInterface)

 public:
  virtual void Initialize() {}
  virtual void UpdateMaterials(bool reset) = 0;
  virtual void Process(f32 dt) = 0;
  virtual void OnStartLoad(s32 skin, Rv::LoadRepository& repository, Rv::FileSystem* fs) = 0;
  virtual void OnLoad(Rv::LoadRepository& repository, Rv::FileSystem* fs) = 0;
  virtual void OnLoadFinished(s32 skin) = 0;
  virtual void OnRefreshSkin(s32 skin) = 0;
};

using tSkinChangerList = Rv::DynamicArray<Rv::SharedPointer<cGUISkinChangerInterface>>;

class cLoadSkinJob : public PlatformLib::Job {
 public:
  cLoadSkinJob(s32 skin, Rv::FileSystem* fs, const tSkinChangerList& changers);
  ~cLoadSkinJob() override;
  void OnStart() override;
  void OnRun() override;
  void OnFinished() override;

 private:
  void ReleaseFolder();

  Rv::LoadRepository m_Repository;
  Rv::FileSystem* m_FileSystem;
  s32 m_Skin;
  tSkinChangerList m_Changers;
  Rv::String m_TrustedFolder;  // empty when none is trusted
};

class cGUISkinHandler {
 public:
  enum eState : s32 { kIdle = 0, kLoading = 1 };

  // Reads the changers of the configuration at path (none when the file is
  // missing: one log line) and initialises each; skins back to 0.
  void Initialize(const Rv::PureString& path);
  // Drops the changers and any job (shut-down, tests).
  void Shutdown();
  void Process(f32 dt);
  void SetGuiSkin(s32 skin) { m_WantedSkin = skin; }
  // Reloads skin even when it is the current one.
  void RefreshGUISkin(s32 skin);
  void UpdateMaterials(bool reset);
  bool IsGuiSkinChangePrepared() const { return m_State == kIdle && m_CurrentSkin == m_WantedSkin; }
  // The first changer of that class or one derived from it, or null.
  cObjectPtr GetHandler(cClassRTIBase* rti) const;
  template <class C>
  C* GetHandler() const {
    return static_cast<C*>(GetHandler(&C::s_ClassRTI).m_Object);
  }
  PlatformLib::Event<void(int)>& SkinLoadedEvent() { return m_SkinLoaded; }

  s32 GetCurrentSkin() const { return m_CurrentSkin; }
  s32 GetWantedSkin() const { return m_WantedSkin; }
  s32 GetState() const { return m_State; }
  const tSkinChangerList& GetChangers() const { return m_Changers; }
  // Whether the game flow is changing (the game's flow manager unless a
  // test sets its own question).
  using FlowQuery = bool (*)();
  void SetFlowChangingQuery(FlowQuery query) { m_FlowChanging = query; }
  bool IsFlowChanging() const;

 private:
  void LoadStep();
  void StartLoadSkin();
  void Complete();

  s32 m_CurrentSkin = 0;
  s32 m_WantedSkin = 0;
  s32 m_LoadingSkin = 0;
  s32 m_State = kIdle;
  RCOReference<cLoadSkinJob> m_Job;
  tSkinChangerList m_Changers;
  PlatformLib::Event<void(int)> m_SkinLoaded;
  FlowQuery m_FlowChanging = nullptr;
};

extern cGUISkinHandler gGUISkinHandler;

namespace GUISkin {
// The catalogue entry of a context id, or null (-1 and unknown ids).
Rv::SharedPointer<cTableInfoBase> TableOf(s32 skin);
// Copies the table's skin folder into out (empty when there is no table,
// no folder, or the folder is refused). what names the caller in the
// message of a refused folder.
void SkinFolderOf(s32 skin, Rv::EmbeddedString<1024>& out, const char* what);
// Whether a name from a table package may be opened: not absolute (unless
// under the game's data folder, the library folder of getLibraryPath or a
// trusted root), no ".." component. A refused name is logged with what.
bool SafeSkinPath(const Rv::PureString& name, const char* what);
// SafeSkinPath without the message.
bool AllowedSkinPath(const Rv::PureString& name);
}  // namespace GUISkin
