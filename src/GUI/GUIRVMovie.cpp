/*
 * Turns a configuration file into a tree of nodes and drives that tree through its root.
 * Initialize can build the tree only after a path has been accepted; PostInitialize, Show and
 * Process do nothing while there is no root, and showing or hiding nodes also needs a scene. The
 * calls that initialise, show, process, hide or clone nodes open a cGUIRVMovieScope first, so that
 * nodes reach the movie's library and messages can name its path.
 */
#include "GUI/GUIRVMovie.h"

#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/String.h"

cGUIRVMovie::cGUIRVMovie(const Rv::PureString& name) { SetPath(name); }

cGUIRVMovie::~cGUIRVMovie() {
  // Hide works through m_Root, so it has to come before DeleteRoot.
  if (m_Shown) Hide();
  DeleteRoot();
}

bool cGUIRVMovie::SetPath(const Rv::PureString& name) {
  if (!Rv::LoadRepository::isSafeName(name)) {
    GUI::log_gui.write(Rv::logError, "movie '%n': the name is absolute or holds '..'; refused", name);
    // An emptied path is the mark by which Initialize later refuses the movie.
    m_Path.setCount(0);
    return false;
  }
  const GUI::cGUIParamHolder* holder = GUI::gGraphicsEnvironment.m_Holder;
  Rv::String path;
  path.format("%n%n", holder ? holder->GetConfigPath() : Rv::PureString(""), name);
  // The limit counts the joined path, not the name alone: 128 bytes still fit, 129 are refused.
  if (path.length() > kPathCapacity) {
    GUI::log_gui.write(Rv::logError, "movie '%n': the configuration path is longer than %n bytes; refused", path,
                       kPathCapacity);
    m_Path.setCount(0);
    return false;
  }
  m_Path.set(path);
  return true;
}

void cGUIRVMovie::DeleteRoot() {
  if (!m_Root) return;
  cObjectPtr root(m_Root, m_Root->GetClass());
  // Cleared before the delete, so the movie no longer points at the tree while its destructors
  // run.
  m_Root = nullptr;
  root.Delete();
}

bool cGUIRVMovie::Initialize(const Rv::PureString& name, Rv::LoadRepository& loads, cGraphicsLib* lib,
                             Rv::Fp::Scene* scene) {
  if (!SetPath(name)) {
    m_Lib = lib;
    m_Scene = scene;
    DeleteRoot();
    return false;
  }
  return Initialize(loads, lib, scene);
}

bool cGUIRVMovie::Initialize(Rv::LoadRepository&, cGraphicsLib* lib, Rv::Fp::Scene* scene) {
  if (m_Shown) Hide();
  DeleteRoot();
  m_Lib = lib;
  m_Scene = scene;
  m_LinkedRoot = false;
  if (m_Path.count() == 0) {
    GUI::log_gui.write(Rv::logError, "a movie without a configuration path cannot be initialised");
    return false;
  }
  const cGUIRVMovieScope scope(m_Path.view(), lib);
  cConfigSerializer serializer;
  serializer.Create(m_Path.view());
  const cObjectPtr root = serializer.GetObject(Rv::PureString("Root"));
  m_Root = root.IsNull() ? nullptr : CastObject<cGUIRVMovieNode>(root);
  // The other top-level objects are not the movie's.
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    // With a "Root" of the wrong class m_Root is null, so that object is deleted here as well.
    if (!m_Root || object.m_Object != root.m_Object) object.Delete();
  }
  if (!m_Root) {
    GUI::log_gui.write(Rv::logError, "movie '%n': %n; the movie is not used", m_Path.view(),
                       Rv::PureString(root.IsNull() ? "there is no object \"Root\"" : "\"Root\" is no movie node"));
    return false;
  }
  // Decided once from the class; Show relies on it for its static_cast.
  m_LinkedRoot = root.IsInstanceOf(&cGUIRVLinkedGroupNode::s_ClassRTI);
  m_Root->Initialize(nullptr, lib);
  return true;
}

void cGUIRVMovie::PostInitialize() {
  if (!m_Root) return;
  const cGUIRVMovieScope scope(m_Path.view(), m_Lib);
  m_Root->PostInitialize();
}

void cGUIRVMovie::Show() {
  if (!m_Root || !m_Scene) return;
  const cGUIRVMovieScope scope(m_Path.view(), m_Lib);
  m_Shown = true;
  if (m_LinkedRoot) static_cast<cGUIRVLinkedGroupNode*>(m_Root)->SetLinkMovie(m_LinkMovie);
  m_Root->Show(m_Lib, *m_Scene);
}

void cGUIRVMovie::Hide() {
  m_Shown = false;
  if (!m_Root || !m_Scene) return;
  if (m_LinkedRoot && !m_Root->IsShown()) return;
  const cGUIRVMovieScope scope(m_Path.view(), m_Lib);
  m_Root->Hide(m_Lib, *m_Scene);
}

void cGUIRVMovie::Process(f32 dt) {
  if (!m_Root || m_LinkedRoot) return;
  const cGUIRVMovieScope scope(m_Path.view(), m_Lib);
  // Matrices are validated after Process, so what moved in this step is brought up to date in the
  // same call.
  m_Root->Process(dt);
  m_Root->ValidateWorldMatrix();
}

cGUIRVMovie* cGUIRVMovie::Clone() const {
  auto* copy = new cGUIRVMovie();
  copy->m_Path = m_Path;
  copy->m_Lib = m_Lib;
  copy->m_Scene = m_Scene;
  // Copied because Clone does not pass through Initialize, which otherwise works this out.
  copy->m_LinkedRoot = m_LinkedRoot;
  if (m_Root) {
    const cGUIRVMovieScope scope(m_Path.view(), m_Lib);
    copy->m_Root = m_Root->Clone(nullptr);
  }
  return copy;
}

cGUIRVMovieNode* cGUIRVMovie::GetNode(const Rv::PureString& path) const {
  return m_Root ? m_Root->GetNode(path) : nullptr;
}
