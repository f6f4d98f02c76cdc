/*
 * Switches the menus from one table's skin to another by running a list of changer objects,
 * created from a config file, through a load job. Process is the driver: LoadStep starts a job
 * when the wanted skin differs from the current one and completes it on a later call, then each
 * changer gets its own Process. The job takes the changers through OnStartLoad, OnLoad and
 * OnLoadFinished. The functions at the end find a skin's table and decide which folder paths may
 * be used, for the job as well as for the changers.
 */
#include "QOM_GUI/Components/GUISkinHandler.h"

#include "GUI/GUILog.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "Game/Applet.h"
#include "Game/GameFlow.h"
#include "Game/PlatformFunctions.h"
#include "Game/TableInfoHolder.h"

#include "rv/FileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/MaterialRepository.h"

cGUISkinHandler gGUISkinHandler;

GUI_REGISTER(cGUISkinChangerInterface, "cGUISkinChangerInterface") {}

// --- cLoadSkinJob

cLoadSkinJob::cLoadSkinJob(s32 skin, Rv::FileSystem* fs, const tSkinChangerList& changers)
    : Job(Rv::PureString("cLoadSkinJob"), Job::Delegate(), 0), m_FileSystem(fs), m_Skin(skin), m_Changers(changers) {}

// Covers a job dropped before OnFinished has run, whose root would otherwise stay registered.
cLoadSkinJob::~cLoadSkinJob() { ReleaseFolder(); }

void cLoadSkinJob::OnStart() {
  // A table in the library folder has an absolute skin folder, which the
  // texture and model loaders open only under a trusted root.
  Rv::SharedPointer<cTableInfoBase> table = GUISkin::TableOf(m_Skin);
  const Rv::PureString folder = table ? table->GetSkinPath() : Rv::PureString("");
  // A folder that isSafeName accepts needs no root. addTrustedRoot stands last in the chain
  // because it has an effect, which must follow the other tests. m_TrustedFolder records a
  // successful addition, so ReleaseFolder removes nothing else.
  if (folder.length() > 0 && !Rv::LoadRepository::isSafeName(folder) && GUISkin::AllowedSkinPath(folder) &&
      Rv::LoadRepository::addTrustedRoot(folder)) {
    m_TrustedFolder = Rv::String(folder);
  }
  for (auto& changer : m_Changers) changer->OnStartLoad(m_Skin, m_Repository, m_FileSystem);
}

void cLoadSkinJob::OnRun() {
  for (auto& changer : m_Changers) changer->OnLoad(m_Repository, m_FileSystem);
  m_Repository.load_(nullptr, false);
  Rv::bitmapRepository.loadTextures_(nullptr, false);
}

void cLoadSkinJob::OnFinished() {
  // The root goes first, so a changer cannot count on it in OnLoadFinished: whatever it reads from
  // an absolute skin folder has to be read by then.
  ReleaseFolder();
  for (auto& changer : m_Changers) changer->OnLoadFinished(m_Skin);
  Rv::bitmapRepository.updateBitmapManagers();
  Rv::materialRepository.updateMaterialManagers();
}

void cLoadSkinJob::ReleaseFolder() {
  if (m_TrustedFolder.isEmpty()) return;
  Rv::LoadRepository::removeTrustedRoot(m_TrustedFolder);
  m_TrustedFolder = Rv::String();
}

// --- cGUISkinHandler

void cGUISkinHandler::Initialize(const Rv::PureString& path) {
  m_CurrentSkin = m_WantedSkin = m_LoadingSkin = 0;
  m_State = kIdle;
  if (!Rv::fileSystem || Rv::fileSystem->eexists(path) != 0) {
    GUI::log_gui.write(Rv::logInfo, "skins: %n is missing; the menus keep their own look", path);
    return;
  }
  cConfigSerializer serializer;
  serializer.Create(path);
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    auto* changer = object.GetInterface<cGUISkinChangerInterface>();
    if (!changer) {
      GUI::log_gui.write(Rv::logError, "skins: %n: the object %n is not a skin changer; dropped", path,
                         object.m_Class ? object.m_Class->GetName() : Rv::PureString("?"));
      object.Delete();
      continue;
    }
    m_Changers.add(Rv::SharedPointer<cGUISkinChangerInterface>(changer));
    // Comes after the config has been read, because a changer may copy configured values here, as
    // cGUISkinColorChanger does with its default colours.
    changer->Initialize();
  }
}

void cGUISkinHandler::Shutdown() {
  m_Job = nullptr;
  m_Changers.removeAll();
  m_CurrentSkin = m_WantedSkin = m_LoadingSkin = 0;
  m_State = kIdle;
  m_FlowChanging = nullptr;
}

bool cGUISkinHandler::IsFlowChanging() const { return m_FlowChanging ? m_FlowChanging() : gameFlow.isChanging(); }

void cGUISkinHandler::Process(f32 dt) {
  // Runs first so that a load completing now gives the changers their new targets before they take
  // this call's step.
  LoadStep();
  for (auto& changer : m_Changers) changer->Process(dt);
}

// A running load is not interrupted by a new wish. If skin 3 is loading and 5 becomes wanted, the
// job finishes, 3 becomes current, and the next call sees that 3 differs from 5 and starts again.
// While the flow is changing no load starts, but one already running can still complete.
void cGUISkinHandler::LoadStep() {
  for (;;) {
    if (m_State == kIdle) {
      if (m_CurrentSkin == m_WantedSkin || IsFlowChanging()) return;
      m_LoadingSkin = m_WantedSkin;
      StartLoadSkin();
      if (m_State == kIdle) return;  // completed without a job
    }
    if (!m_Job.Get() || !m_Job->IsFinished()) return;
    m_Job = nullptr;
    Complete();
    return;
  }
}

void cGUISkinHandler::StartLoadSkin() {
  // With no changers there is nothing to load, yet the skin still becomes current and m_SkinLoaded
  // still fires.
  if (m_Changers.count() == 0) {
    Complete();
    return;
  }
  m_Job = RCOReference<cLoadSkinJob>(new cLoadSkinJob(m_LoadingSkin, Rv::fileSystem, m_Changers));
  m_State = kLoading;
  m_Job->Start(Rv::PureString("FileIO"));
}

void cGUISkinHandler::Complete() {
  m_CurrentSkin = m_LoadingSkin;
  // The skin and the state are set before the trigger, so listeners find an idle handler that
  // already reports the new skin.
  m_State = kIdle;
  m_SkinLoaded.Trigger(m_CurrentSkin);
}

void cGUISkinHandler::RefreshGUISkin(s32 skin) {
  for (auto& changer : m_Changers) changer->OnRefreshSkin(skin);
  // Makes a skin other than -1 differ from the current one, so an idle handler loads it again even
  // if it was current already. During a flow change the load waits for a later LoadStep.
  m_CurrentSkin = -1;
  m_WantedSkin = skin;
  LoadStep();
}

void cGUISkinHandler::UpdateMaterials(bool reset) {
  for (auto& changer : m_Changers) changer->UpdateMaterials(reset);
}

cObjectPtr cGUISkinHandler::GetHandler(cClassRTIBase* rti) const {
  for (const auto& changer : m_Changers) {
    // The object as its class registered it: its most derived address.
    if (changer->GetClass()->IsInstanceOf(rti)) {
      return cObjectPtr(dynamic_cast<void*>(changer.get()), changer->GetClass()).GetInterface(rti);
    }
  }
  return cObjectPtr();
}

// --- table skin data

namespace GUISkin {

Rv::SharedPointer<cTableInfoBase> TableOf(s32 skin) {
  if (skin == -1) return nullptr;
  return gTableInfoHolder.FindTableInfoPtrByContextID(skin);
}

namespace {

// Whether name lies inside the folder root (a path, with or without a
// closing separator) and stays there: the rest after it neither starts
// again at the top nor holds a ".." component. "/a/b" is not inside "/a/bc".
bool InsideRoot(const Rv::PureString& name, const Rv::PureString& root) {
  if (root.length() == 0 || name.length() <= root.length() || !name.startsWith(root)) return false;
  const char last = root.data()[root.length() - 1];
  const bool closed = last == '/' || last == '\\';
  Rv::PureString rest(name.data() + root.length(), name.length() - root.length());
  // For the root "/a/b" the name "/a/b/c" leaves "c" as the rest. A doubled separator, as in
  // "/a/b//c", leaves "/c" and is refused below.
  if (!closed) {
    if (rest.data()[0] != '/' && rest.data()[0] != '\\') return false;
    rest = rest.sub(1);
  }
  return rest.length() > 0 && rest.data()[0] != '/' && rest.data()[0] != '\\' &&
         Rv::LoadRepository::isSafeName(rest);
}

}  // namespace

bool AllowedSkinPath(const Rv::PureString& name) {
  // Tables are installed in the game's own data folder and in the player's
  // library folder: a skin folder may be an absolute path inside either.
  return Rv::LoadRepository::isSafeName(name) || InsideRoot(name, gApplet.gameDataPath()) ||
         InsideRoot(name, getLibraryPath());
}

bool SafeSkinPath(const Rv::PureString& name, const char* what) {
  const bool safe = AllowedSkinPath(name);
  if (!safe) {
    GUI::log_gui.write(Rv::logError, "skins: %n '%n' is absolute or leaves its folder; refused", what, name);
  }
  return safe;
}

// Leaves out empty when there is no table or path, or when the path is refused or too long; only
// the last two are logged. Callers test for the empty string, so a failed set is cleared again
// rather than left with whatever it holds.
void SkinFolderOf(s32 skin, Rv::EmbeddedString<1024>& out, const char* what) {
  out.set(Rv::PureString(""));
  Rv::SharedPointer<cTableInfoBase> table = TableOf(skin);
  if (!table) return;
  const Rv::PureString folder = table->GetSkinPath();
  if (folder.length() == 0 || !SafeSkinPath(folder, what)) return;
  if (!out.set(folder)) {
    GUI::log_gui.write(Rv::logError, "skins: %n '%n' is longer than %n bytes; refused", what, folder,
                       Rv::EmbeddedString<1024>::capacity());
    out.set(Rv::PureString(""));
  }
}

}  // namespace GUISkin
