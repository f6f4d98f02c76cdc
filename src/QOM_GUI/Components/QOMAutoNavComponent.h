#pragma once
// tQOMAutoNavInterface<T>: the auto-navigation entry of one component. The
// component keeps it as a member (and offers it as an interface part); it
// answers with the component's navigation node and the placement and size
// of the component's hit area. T supplies
//
//   GUI::cGUINavigationNode& GetNavigationNode();
//   Rv::Matrix_float GetAutoNavMatrix() const;   // the area's world matrix
//   f32 GetWidth() const; f32 GetHeight() const;
#include "GUI/GUINavigation.h"
#include "QOM_GUI/Components/QOMAutoNavInterface.h"

template <class T>
class tQOMAutoNavInterface final : public cQOMAutoNavInterfaceBase {
 public:
  explicit tQOMAutoNavInterface(T* owner) : m_Owner(owner) {}

  GUI::cGUINavigationNode* GetNavNode() override { return &m_Owner->GetNavigationNode(); }
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) override {
    m_Owner->GetNavigationNode().m_Layout = layout;
  }
  Rv::Matrix_float GetWorldMatrix() const override { return m_Owner->GetAutoNavMatrix(); }
  Rv::Vector2_float GetSize() const override { return {m_Owner->GetWidth(), m_Owner->GetHeight()}; }

 private:
  T* m_Owner;
};
