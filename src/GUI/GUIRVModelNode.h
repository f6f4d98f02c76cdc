#pragma once
// Model nodes: the anchors of a movie. A cGUIRVModelNode shows a pooled
// copy of a GUI model of the graphics library ("File"), placed on the
// scene node "PosDummy" of its parent model node's model and optionally
// shifted by an offset matrix (GUI animations set it every step); with
// "Abstract" the model never enters the scene and only lends its scene
// nodes to the children. The nodes below find their scene nodes in the
// model of the nearest model node, climbing to the ancestors' models for
// names the own model lacks (FindSpaceByName).
//
// cGUIModelInterfaceNode takes its model from program code and never adds
// it to the scene. cGUIRVLinkedGroupNode grafts its movie's tree, while
// shown, as the last child of the node "ParentNode" of another movie (its
// movie's link movie), whose model its children then use.
//
// Bad data: a "File" that is absolute or holds "..", or is too long, is
// refused with a message (the node then has no model); a "PosDummy" that
// the parent's models lack leaves the model unplaced, with a message
// naming the movie and the node; a node without a model shows its children
// (unbound) and draws nothing.
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/GraphicsLib.h"

#include "rv/Matrix.h"
#include "rv/SharedPointer.h"

namespace Rv::Fp {
class Model;
class Space;
}  // namespace Rv::Fp

// The checks before a file property registers its name: lib becomes the
// library at work (null without one); true when the name is neither
// absolute nor holds "..", and there is a library, else false, logged for
// node with unsafe or noLibrary.
bool GUICheckFile(const cGUIRVMovieNode& node, const Rv::PureString& file, const char* unsafe, const char* noLibrary,
                  cGraphicsLib*& lib);

class cGUIRVModelNode : public cGUIRVMovieNode {
  GUI_CLASS(cGUIRVModelNode, cGUIRVMovieNode)

 public:
  cGUIRVModelNode() : cGUIRVMovieNode(KIND_MODEL, FLAG_PROCESSED | FLAG_VISIBLE) {}

  void Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) override;
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void PostInitialize() override { PostInitializeNodes(); }
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Process(f32 dt) override;
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool visible) override;
  void SetParent(cGUIRVMovieNode* parent) override;
  cGUIRVMovieNode* GetParent() const override { return m_ParentModel; }

  // The model shown (null while hidden or without one).
  virtual Rv::Fp::Model* GetModel() const;
  // The model of the library's node libraryIndex: the own one, else the
  // parent model node's answer.
  virtual Rv::Fp::Model* GetModel(s32 libraryIndex) const;
  // The scene node of that name in the own model, else in the ancestors'.
  Rv::Fp::Space* FindSpaceByName(const Rv::PureString& name) const;

  void SetPositionDummyName(const Rv::PureString& name);
  // Places the model on that scene node instead of its dummy until the
  // next Show binds the dummy again.
  void SetPositionDummy(Rv::Fp::Space* dummy) {
    m_PosDummy = dummy;
    m_Valid = false;
  }
  // m applied first, in the dummy's frame; the next validation pass places
  // the model.
  void SetOffsetMatrix(const Rv::Matrix_float& m);
  bool IsWorldMatrixValid() const { return m_Valid; }
  void InvalidateWorldMatrix() { m_Valid = false; }

  s32 GetModelIndex() const { return m_ModelIndex; }
  Rv::PureString GetPositionDummyName() const { return m_PosDummyName.view(); }
  Rv::Fp::Space* GetPositionDummy() const { return m_PosDummy; }
  bool IsAbstract() const { return m_Abstract; }
  cGUIRVModelNode* GetParentModel() const { return m_ParentModel; }

  // Properties.
  void SetFile(const Rv::PureString& file);

  // The node when it is of the model family, else null.
  static cGUIRVModelNode* AsModelNode(const cGUIRVMovieNode* node);

 protected:
  // The dummy of the parent model for the name, logged when missing.
  void BindPositionDummy();
  // The root scene node's world matrix from the dummy and the offset.
  void PlaceOnDummy();
  // What every clone of the family takes: the name, the library, the
  // parent model node and clones of the children. Returns copy.
  cGUIRVModelNode* FinishClone(cGUIRVModelNode* copy, const cGUIRVMovieNode* parent) const;

  GUI_MEMBER(bool, Abstract, false)
  s32 m_ModelIndex = -1;
  cGraphicsLib::sModelRef m_Model;
  cGraphicsLib* m_Lib = nullptr;
  cGUIRVModelNode* m_ParentModel = nullptr;
  GUI_MEMBER(Name, PosDummyName)
  Rv::Fp::Space* m_PosDummy = nullptr;
  Rv::Matrix_float m_Offset;
  bool m_OffsetSet = false;
  bool m_Valid = false;
};

// A model node whose model program code supplies; only a frame of
// reference for its children (nothing enters the scene).
class cGUIModelInterfaceNode : public cGUIRVModelNode {
  GUI_CLASS(cGUIModelInterfaceNode, cGUIRVMovieNode)

 public:
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Process(f32 dt) override { ProcessNodes(dt); }
  // The children recompute every pass: the model can move at any time.
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool visible) override { SetNodesVisibility(visible); }
  Rv::Fp::Model* GetModel() const override { return m_Supplied; }
  // Not supported (the system never asks): the supplied model's node has
  // no library index, so the answer is the parent's; a clone is a new
  // interface node without a model.
  Rv::Fp::Model* GetModel(s32 libraryIndex) const override;
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;

  void SetModel(Rv::Fp::Model* model) { m_Supplied = model; }

 private:
  Rv::Fp::Model* m_Supplied = nullptr;
};

class cGUIRVLinkedGroupNode : public cGUIRVModelNode {
  GUI_CLASS(cGUIRVLinkedGroupNode, cGUIRVModelNode)

 public:
  ~cGUIRVLinkedGroupNode() override;
  void Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) override;
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Process(f32 dt) override { ProcessNodes(dt); }
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool visible) override { SetNodesVisibility(visible); }
  Rv::Fp::Model* GetModel() const override;
  Rv::Fp::Model* GetModel(s32 libraryIndex) const override;

  void SetLinkMovie(const Rv::SharedPointer<cGUIRVMovie>& movie);
  const Rv::SharedPointer<cGUIRVMovie>& GetLinkMovie() const { return m_LinkMovie; }
  Rv::PureString GetParentNodePath() const { return m_ParentNode.view(); }
  // The node it hangs below while shown.
  cGUIRVMovieNode* GetAttachedTo() const { return m_AttachedTo; }

 private:
  Rv::SharedPointer<cGUIRVMovie> m_LinkMovie;
  GUI_MEMBER(Name, ParentNode)
  cGUIRVMovieNode* m_AttachedTo = nullptr;
};
