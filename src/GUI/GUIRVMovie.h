#pragma once
// cGUIRVMovie: one tree of movie nodes (GUIRVMovieNode.h) built from one
// movie configuration, a GUI configuration file whose top-level object
// "Root" is the root node (other top-level objects are not used). The
// file is the parameter holder's configuration path followed by the
// movie's name. Screens, layers and components hold movies through
// Rv::SharedPointer<cGUIRVMovie> and reach nodes by dotted paths from
// "Root".
//
//   cGUIRVMovie* movie = new cGUIRVMovie(Rv::PureString("menu.cfg"));
//   movie->Initialize(loads, lib, &scene);   // false: no usable root
//   ... the owner's upload step ...
//   movie->PostInitialize();
//   movie->Show();  movie->Process(dt) each frame ...  movie->Hide();
//
// Process runs the tree, then one world-matrix validation pass. A movie
// whose root is a linked group hangs, while shown, below a node of its
// link movie (SetLinkMovie before Show) and is processed there, never by
// itself. Clone copies the tree without reading the file again.
//
// Bad data: a configuration without a "Root" movie node, a name that is
// absolute or holds "..", or a path over 128 bytes fails Initialize with a
// message; such a movie shows and processes nothing.
#include "rv/EmbeddedString.h"
#include "rv/LoadRepository.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cGraphicsLib;
class cGUIRVMovieNode;

namespace Rv::Fp {
class Scene;
}

class cGUIRVMovie {
 public:
  static constexpr s32 kPathCapacity = 128;

  cGUIRVMovie() = default;
  // The configuration path from the name; nothing is read yet.
  explicit cGUIRVMovie(const Rv::PureString& name);
  // Hidden first when shown; then the tree goes.
  ~cGUIRVMovie();
  cGUIRVMovie(const cGUIRVMovie&) = delete;
  cGUIRVMovie& operator=(const cGUIRVMovie&) = delete;

  bool Initialize(const Rv::PureString& name, Rv::LoadRepository& loads, cGraphicsLib* lib, Rv::Fp::Scene* scene);
  // Builds the tree from the file; false (logged) when it gives no root.
  bool Initialize(Rv::LoadRepository& loads, cGraphicsLib* lib, Rv::Fp::Scene* scene);
  void PostInitialize();
  void Show();
  void Hide();
  void Process(f32 dt);
  void SetScene(Rv::Fp::Scene* scene) { m_Scene = scene; }
  // A new movie (count 0) with a copy of the tree, hidden, no link movie.
  cGUIRVMovie* Clone() const;

  // The movie into whose tree a linked-group root attaches when shown.
  void SetLinkMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) { m_LinkMovie = movie; }
  const Rv::SharedPointer<cGUIRVMovie>& GetLinkMovie() const { return m_LinkMovie; }

  cGUIRVMovieNode* GetRoot() const { return m_Root; }
  // The root's GetNode (null without a root).
  cGUIRVMovieNode* GetNode(const Rv::PureString& path) const;
  Rv::PureString GetPath() const { return m_Path.view(); }
  bool IsShown() const { return m_Shown; }
  bool IsLinkedRoot() const { return m_LinkedRoot; }
  cGraphicsLib* GetGraphicsLib() const { return m_Lib; }
  Rv::Fp::Scene* GetScene() const { return m_Scene; }

  // Rv::SharedPointer's count.
  void addReference() { ++m_ReferenceCount; }
  s32 releaseReference() { return --m_ReferenceCount; }
  s32 referenceCount() const { return m_ReferenceCount; }

 private:
  bool SetPath(const Rv::PureString& name);
  void DeleteRoot();

  s32 m_ReferenceCount = 0;
  cGUIRVMovieNode* m_Root = nullptr;
  cGraphicsLib* m_Lib = nullptr;
  Rv::Fp::Scene* m_Scene = nullptr;
  Rv::EmbeddedString<kPathCapacity> m_Path;
  bool m_Shown = false;
  bool m_LinkedRoot = false;
  Rv::SharedPointer<cGUIRVMovie> m_LinkMovie;
};
