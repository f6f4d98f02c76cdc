#pragma once
// Focus navigation: one node of a screen has the focus and the direction
// buttons (GUI codes 4 down, 5 right, 6 left, 7 up) move it along the
// nodes' links, skipping nodes that cannot take the focus now. A move
// follows a direction link by link and gives up at a missing link, on
// coming back to the focused node, or when the first node that can take
// the focus is ten links away or more. A layout can replace link following
// by a function of its own.
//
// The focus is chosen when the layout is activated but shown only once it
// is enabled; the first button press enables it, and is handled as well.
// A node may hold a nested layout (cGUIEmbeddedNavigationLayout): the
// direction buttons move inside it first.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Point2.h"
#include "rv/Types.h"

namespace GUI {

struct sButtonEventData;
class cGUINavigationLayout;

class cGUINavigationNode {
  GUI_ABSTRACT_ROOT_CLASS(cGUINavigationNode)

 public:
  using Getter = cGUINavigationNode* (cGUINavigationNode::*)() const;

  virtual ~cGUINavigationNode() = default;
  // Whether the node can take the focus now.
  virtual bool IsNavigationActive() const = 0;
  virtual bool IsFocused() const = 0;
  virtual bool OnButtonEvent(sButtonEventData& event) = 0;
  virtual void OnFocused() = 0;
  virtual void OnFocusLost() = 0;
  virtual void OnActivate() = 0;
  virtual void OnDeactivate() = 0;

  cGUINavigationNode* GetUp() const { return m_Up; }
  cGUINavigationNode* GetDown() const { return m_Down; }
  cGUINavigationNode* GetLeft() const { return m_Left; }
  cGUINavigationNode* GetRight() const { return m_Right; }
  // Asks the node's layout (if any) to focus it.
  void SetFocused();

  cGUINavigationNode* m_Up = nullptr;
  cGUINavigationNode* m_Down = nullptr;
  cGUINavigationNode* m_Left = nullptr;
  cGUINavigationNode* m_Right = nullptr;
  cGUINavigationLayout* m_Layout = nullptr;
  // -1: the default step sound.
  s32 m_FocusSound = -1;
};

// The navigation node a component holds as its part: every question and
// event goes to the owner's functions of the same names; activation is the
// owner's own business.
template <class Owner>
class tOwnerNavigationNode final : public cGUINavigationNode {
 public:
  explicit tOwnerNavigationNode(Owner* owner) : m_Owner(owner) {}
  bool IsNavigationActive() const override { return m_Owner->IsNavigationActive(); }
  bool IsFocused() const override { return m_Owner->IsFocused(); }
  bool OnButtonEvent(sButtonEventData& event) override { return m_Owner->OnButtonEvent(event); }
  void OnFocused() override { m_Owner->OnFocused(); }
  void OnFocusLost() override { m_Owner->OnFocusLost(); }
  void OnActivate() override {}
  void OnDeactivate() override {}

 private:
  Owner* m_Owner;
};

class cGUINavigationLayout {
 public:
  // Replaces link following: the next node for the focused node and the
  // direction (or null).
  using NavigationFunction = cGUINavigationNode* (*)(void* userData, cGUINavigationNode* focused,
                                                     const Rv::Vector2_float& direction);
  // The farthest link a move looks at; a node there counts as none.
  static constexpr s32 kMaxLinks = 10;

  void OnActivate();
  void OnDeactivate();
  void Enable();
  void Disable();
  bool OnButtonEvent(sButtonEventData& event);
  // Makes sure the focus rests on a node that can take it (the flag is
  // not used).
  void CheckFocusedObject(bool unused = false) { CheckFocusedObject(m_Default, unused); }
  void CheckFocusedObject(cGUINavigationNode* fallback, bool unused = false);
  void SetFocused(cGUINavigationNode* node);
  void SetFocusedComponent_(cGUINavigationNode* node);
  bool DoNavigation(cGUINavigationNode::Getter getter, const Rv::Vector2_float& direction);
  // upper above lower; left beside right; middle between upper and lower.
  void SetVLink(cGUINavigationNode* upper, cGUINavigationNode* lower);
  void SetHLink(cGUINavigationNode* left, cGUINavigationNode* right);
  void SetVPath(cGUINavigationNode* upper, cGUINavigationNode* middle, cGUINavigationNode* lower);
  // A closed vertical cycle: a above b above c above a.
  void SetVChain(cGUINavigationNode* a, cGUINavigationNode* b, cGUINavigationNode* c) {
    SetVLink(a, b);
    SetVLink(b, c);
    SetVLink(c, a);
  }

  void SetDefault(cGUINavigationNode* node) { m_Default = node; }
  cGUINavigationNode* GetDefault() const { return m_Default; }
  cGUINavigationNode* GetFocused() const { return m_Focused; }
  void SetNavigationFunction(NavigationFunction function, void* userData) {
    m_Function = function;
    m_UserData = userData;
  }
  bool IsEnabled() const { return m_Enabled; }

 private:
  cGUINavigationNode* m_Default = nullptr;
  cGUINavigationNode* m_Focused = nullptr;
  NavigationFunction m_Function = nullptr;
  void* m_UserData = nullptr;
  bool m_Enabled = false;
};

class cGUIEmbeddedNavigationLayout : public cGUINavigationNode {
 public:
  bool IsNavigationActive() const override { return m_NavigationActive; }
  bool IsFocused() const override { return m_EmbeddedFocused; }
  bool OnButtonEvent(sButtonEventData& event) override { return m_Inner.OnButtonEvent(event); }
  void OnFocused() override;
  void OnFocusLost() override;
  void OnActivate() override { m_Inner.OnActivate(); }
  void OnDeactivate() override;

  void SetNavigationActive(bool active) { m_NavigationActive = active; }
  cGUINavigationLayout& GetLayout() { return m_Inner; }

 private:
  cGUINavigationLayout m_Inner;
  bool m_EmbeddedFocused = false;
  bool m_NavigationActive = true;
};

}  // namespace GUI
