#pragma once
// cDescriptionPane: the info pane of the active table's description. Its
// title is the table's catalogue name (at most 64 characters) and its
// text the table's description, shown in a plain dynamic text on
// "<ContentRoot>.Description" or, with "Scrollable", in a scrollable text
// ("Description.Text", scrolled inside "Description.ScrollArea" and the
// pane's content clip area, with the pane's or the layer's scroll bar).
//
//   DescriptionPane = { Handler = { Class = cDescriptionPane Scrollable = 1 }
//                       Movie = "descpane.cfg" MovieP = "descpane_p.cfg" }
//
// The pane follows the active table every frame, shown or not (the title
// is taken at once, the text and the icon when it is active or becomes
// active), and never leaves the rotation. A table that the catalogue does
// not know keeps the texts shown.
#include "GUI/GUIRVMovieNodeOwner.h"
#include "QOM_GUI/Screens/InfoPane.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class cDescriptionPane : public cInfoPane {
  GUI_CLASS(cDescriptionPane, cInfoPane)

 public:
  static constexpr s32 kHeaderCapacity = 64;
  static constexpr s32 kTextId = 0;

  void OnInitialize(Rv::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void SetupNodes() override;
  void ProcessPane(bool online, s32 tableID, s32 tableIndex) override;
  void Activate(s32 mode) override;
  void Activated() override;
  void Deactivate(s32 mode) override { DeActivatePane(u32(mode)); }
  void OnPreRender() override;
  Rv::PureUcs2 GetHeaderText() override { return m_Header; }

  // The title and, while active, the icon and the text of m_TableID; with
  // setHeader the title is shown too.
  void UpdateInfo(bool setHeader);
  void SetDescription(const Rv::PureUcs2& text);

  s32 GetTableID() const { return m_TableID; }
  GUI::cGUIComponent* GetTextComponent() const;

  GUI_MEMBER(bool, Scrollable, false)

 private:
  cGUIRVMovieNodeOwner m_ScrollArea;
  cGUIRVMovieNodeOwner m_ClipArea;
  cGUIRVMovieNodeOwner m_TextNode;
  s32 m_TableID = -1;
  Rv::EmbeddedUcs2<kHeaderCapacity> m_Header;
};
