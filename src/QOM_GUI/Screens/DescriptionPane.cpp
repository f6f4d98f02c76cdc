/*
 * Shows one catalogue table's description in a pane whose title, icon and text follow the table ID
 * last accepted by ProcessPane. ProcessPane filters calls, stores the ID and hands over to
 * UpdateInfo, which looks the entry up by that ID and fills in the header and, on an active pane,
 * the icon and text. OnInitialize creates the text component that GetTextComponent later finds,
 * and SetupNodes binds the movie nodes used for scrolling and clipping. Activate refreshes the
 * content, while Activated connects the scroll bar and shows the stored header.
 */
#include "QOM_GUI/Screens/DescriptionPane.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/Components/ScrollableTextComponent.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/TableInfoHolder.h"

GUI_REGISTER(cDescriptionPane, "cDescriptionPane") { GUI_PROP(Scrollable); }

using Rv::PureString;

namespace {

// The scroll buttons are the codes the layer forwards for its list
// buttons (31 down, 30 up).
const cScrollableTextComponent::sDescriptor kScrollDescriptor{4, 7, 2.0f, true};

Rv::String ChildPath(const PureString& root, const char* child) {
  Rv::String path;
  path.format("%n.%n", root, PureString(child));
  return path;
}

// Invalidates first, so an owner whose movie or node is missing is not left bound to an earlier
// node.
void Bind(cGUIRVMovieNodeOwner& owner, const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::String& path) {
  owner.Invalidate();
  if (cGUIRVMovieNode* node = movie ? movie->GetNode(PureString(path)) : nullptr) owner.Set(movie, node);
}

}  // namespace

void cDescriptionPane::OnInitialize(Rv::LoadRepository& repository) {
  cInfoPane::OnInitialize(repository);
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  const Rv::String path = ChildPath(GetContentRoot(), "Description");
  // Both kinds are created under kTextId, so GetTextComponent finds either one and its callers
  // tell them apart with dynamic_cast.
  if (m_Scrollable) {
    new cScrollableTextComponent(m_Group, movie, PureString(path), kScrollDescriptor, kTextId);
  } else {
    new cDynamicTextComponent(m_Group, movie, PureString(path), kTextId);
  }
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cDescriptionPane::OnPostInitialize() {
  // With the ID back at -1, the next valid table counts as a change and is loaded even if it was
  // shown before.
  m_PaneState = -1;
  m_TableID = -1;
  SetupNodes();
}

GUI::cGUIComponent* cDescriptionPane::GetTextComponent() const {
  return m_Group ? m_Group->GetComponent(kTextId) : nullptr;
}

void cDescriptionPane::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  const PureString root = GetContentRoot();
  if (m_Scrollable) {
    Bind(m_ScrollArea, movie, ChildPath(root, "Description.ScrollArea"));
    m_ClipArea = GetContentClipArea();
    // Init takes both areas, so it has to follow their binding above.
    if (auto* text = dynamic_cast<cScrollableTextComponent*>(GetTextComponent())) text->Init(m_ClipArea, m_ScrollArea);
    Bind(m_TextNode, movie, ChildPath(root, "Description.Text"));
  } else {
    Bind(m_TextNode, movie, ChildPath(root, "Description"));
  }
  cInfoPane::SetupNodes();
}

void cDescriptionPane::ProcessPane(bool, s32 tableID, s32 tableIndex) {
  // An unchanged ID ends here, which keeps repeated calls cheap. The ID is stored only after all
  // checks pass, so a rejected table is tried again on the next call.
  if (tableID == m_TableID || tableIndex < 0 || tableIndex >= gTableInfoHolder.GetCount()) return;
  if (!gTableInfoHolder.GetTableInfo(tableIndex)) return;
  m_TableID = tableID;
  UpdateInfo(m_Active);
}

void cDescriptionPane::UpdateInfo(bool setHeader) {
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(m_TableID);
  if (!entry) return;
  // The title is stored on an inactive pane too, so that Activated has it ready to show.
  m_Header.set(entry->GetName());
  if (m_Active) {
    SetTableIcon(m_TableID);
    SetDescription(entry->GetDescription());
  }
  if (setHeader) SetHeaderText(m_Header);
}

void cDescriptionPane::Activate(s32 mode) {
  ActivatePane(u32(mode));
  // Follows ActivatePane because UpdateInfo writes the icon and text only while m_Active is set.
  // The header is left to Activated.
  UpdateInfo(false);
}

void cDescriptionPane::Activated() {
  if (m_Scrollable) {
    if (auto* text = dynamic_cast<cScrollableTextComponent*>(GetTextComponent())) {
      SetScrollbarTarget(&text->GetScrollBarTarget());
    }
  }
  SetHeaderText(m_Header);
}

void cDescriptionPane::SetDescription(const Rv::PureUcs2& text) {
  GUI::cGUIComponent* component = GetTextComponent();
  if (!m_Scrollable) {
    if (auto* plain = dynamic_cast<cDynamicTextComponent*>(component)) plain->SetText(text);
    return;
  }
  auto* scrollable = dynamic_cast<cScrollableTextComponent*>(component);
  // Text that arrives while the scrollable component is inactive is dropped, not queued.
  if (scrollable && scrollable->IsActive()) scrollable->SetText(text, 0, 0);
}

void cDescriptionPane::OnPreRender() {
  if (m_TextNode.IsValid()) m_TextNode.SetWorldBorder(GetContentClipArea(), 0);
}
