// Focus navigation over linked nodes, nested layouts, and the keyboard
// dispatchers.
#include "GUI/GUI.h"
#include "GUI/GUIKeyboardEvents.h"
#include "GUI/GUINavigation.h"

#include "support/GuiRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using GUI::cGUINavigationLayout;
using GUI::sButtonEventData;

namespace {

// The tests steer a node through `active` and `takes` and read the layout's effect back from the
// rest; `shown` and `lost` count callbacks, so a doubled or skipped call shows up where the
// `focused` flag alone would hide it.
struct Node final : GUI::cGUINavigationNode {
  bool IsNavigationActive() const override { return active; }
  bool IsFocused() const override { return focused; }
  bool OnButtonEvent(sButtonEventData&) override { return takes; }
  void OnFocused() override {
    focused = true;
    ++shown;
  }
  void OnFocusLost() override {
    focused = false;
    ++lost;
  }
  void OnActivate() override {}
  void OnDeactivate() override {}
  bool active = true;
  bool focused = false;
  bool takes = false;
  int shown = 0;
  int lost = 0;
};

// Callers keep the result in a named variable, because OnButtonEvent takes a non-const reference
// and cannot bind to a temporary.
sButtonEventData button(s32 code, u16 kind = sButtonEventData::kPressed) {
  sButtonEventData e;
  e.m_Button = code;
  e.m_Kind = kind;
  return e;
}

// A column of nodes linked downwards, the first one the default.
struct Column {
  // n must be at least 1, since the first node is read unconditionally to become the default; with
  // n = 1 no link is made.
  explicit Column(s32 n) {
    for (s32 i = 0; i < n; ++i) nodes.push_back(std::make_unique<Node>());
    for (s32 i = 0; i + 1 < n; ++i) layout.SetVLink(nodes[i].get(), nodes[i + 1].get());
    layout.SetDefault(nodes[0].get());
  }
  Node& operator[](s32 i) { return *nodes[size_t(i)]; }
  bool down() {
    sButtonEventData e = button(GUI::kButtonDown);
    return layout.OnButtonEvent(e);
  }
  cGUINavigationLayout layout;
  // The layout is given raw node addresses, so each node is allocated on its own and stays put
  // when the vector grows.
  std::vector<std::unique_ptr<Node>> nodes;
};

}  // namespace

// The active node lies inactive + 1 links from the focus: with 7 inactive nodes it is node 8,
// eight links away. The move succeeds only while that distance is below kMaxLinks; otherwise the
// press is unhandled and the focus stays on node 0.
TEST(Navigation, AMoveLooksNineLinksFarAtMost) {
  // Inactive nodes between the focused node and an active one.
  for (s32 inactive : {7, 8, 9, 12}) {
    SCOPED_TRACE(inactive);
    // Two nodes more than the inactive run: the focused one at index 0 and the active one at the
    // end.
    Column column(inactive + 2);
    for (s32 i = 1; i <= inactive; ++i) column[i].active = false;
    column.layout.Enable();
    ASSERT_EQ(column.layout.GetFocused(), &column[0]);
    const bool found = inactive + 1 < cGUINavigationLayout::kMaxLinks;
    EXPECT_EQ(column.down(), found);
    EXPECT_EQ(column.layout.GetFocused(), found ? &column[inactive + 1] : &column[0]);
  }
  // A ring of inactive nodes back to the focused one, and a ring that
  // never comes back: both fail.
  Column ring(4);
  // The search runs 1, 2, 3 and arrives at node 0, the focused one, which does not count as a
  // move.
  ring.layout.SetVLink(&ring[3], &ring[0]);
  Column loop(4);
  // The search circles 1, 2, 3, 1 and never meets node 0 or an active node, so only the link limit
  // can end it.
  loop.layout.SetVLink(&loop[3], &loop[1]);
  for (Column* c : {&ring, &loop}) {
    for (s32 i = 1; i < 4; ++i) (*c)[i].active = false;
    c->layout.Enable();
    EXPECT_FALSE(c->down());
    EXPECT_EQ(c->layout.GetFocused(), &(*c)[0]);
  }
}

TEST(Navigation, TheFirstPressShowsTheFocusAndIsHandled) {
  rvtest::GuiRig rig;
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.initialize();
  Column column(3);
  // Only node 2 gets a sound of its own, so the move to node 1 is seen in `stepSounds` and the
  // later move to node 2 as the 7 in `sounds`.
  column[2].m_FocusSound = 7;
  column.layout.OnActivate();
  EXPECT_EQ(column.layout.GetFocused(), &column[0]);
  EXPECT_EQ(column[0].shown, 0);  // chosen, not shown
  // One press does two things: the hidden focus on node 0 is shown, and the focus goes on to node
  // 1. That is why both of node 0's counters end at 1.
  EXPECT_TRUE(column.down());
  EXPECT_EQ(column[0].shown, 1);
  EXPECT_EQ(column[0].lost, 1);
  EXPECT_EQ(column.layout.GetFocused(), &column[1]);
  EXPECT_EQ(rig.holder().stepSounds, 1);
  // Held events do not move; a node that takes the event keeps it.
  sButtonEventData held = button(GUI::kButtonDown, sButtonEventData::kHeld);
  EXPECT_FALSE(column.layout.OnButtonEvent(held));
  column[1].takes = true;
  // True means handled, not moved, so the focused node has to be checked separately.
  EXPECT_TRUE(column.down());
  EXPECT_EQ(column.layout.GetFocused(), &column[1]);
  column[1].takes = false;
  EXPECT_TRUE(column.down());
  EXPECT_EQ(rig.holder().sounds, std::vector<s32>{7});
  // Up, and the codes that are no direction.
  sButtonEventData up = button(GUI::kButtonUp);
  // The column was linked with downward calls only, so this also proves that one SetVLink serves
  // both directions.
  EXPECT_TRUE(column.layout.OnButtonEvent(up));
  EXPECT_EQ(column.layout.GetFocused(), &column[1]);
  sButtonEventData confirm = button(GUI::kButtonConfirm);
  EXPECT_FALSE(column.layout.OnButtonEvent(confirm));
  // Disabled, the focus is hidden again.
  column.layout.Disable();
  EXPECT_FALSE(column[1].focused);
}

// Each row switches the centre's neighbours on or off, and `expected` is the first active one in
// the order of the flags. In "no down", for example, index 1 is inactive and the focus goes to
// index 2, the node above.
TEST(Navigation, AFocusThatCannotStayMovesDownUpRightLeftThenToTheDefault) {
  const struct {
    const char* name;
    bool down, up, right, left, fallback;
    s32 expected;  // index into {centre, down, up, right, left, default}, -1 none
  } table[] = {
      {"all", true, true, true, true, true, 1}, {"no down", false, true, true, true, true, 2},
      {"right or left", false, false, true, true, true, 3}, {"left", false, false, false, true, true, 4},
      {"the default", false, false, false, false, true, 5}, {"nothing", false, false, false, false, false, -1},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    Node n[6];
    cGUINavigationLayout layout;
    // The first argument is the upper or left node. The centre therefore comes first for its down
    // and right neighbours and second for its up and left ones.
    layout.SetVLink(&n[0], &n[1]);
    layout.SetVLink(&n[2], &n[0]);
    layout.SetHLink(&n[0], &n[3]);
    layout.SetHLink(&n[4], &n[0]);
    layout.SetDefault(&n[5]);
    n[1].active = row.down;
    n[2].active = row.up;
    n[3].active = row.right;
    n[4].active = row.left;
    n[5].active = row.fallback;
    layout.Enable();
    // The default is n[5], so the centre has to be focused explicitly.
    layout.SetFocused(&n[0]);
    EXPECT_EQ(layout.GetFocused(), &n[0]);
    // The centre may only go inactive once it holds the focus; changing the flag does not notify
    // the layout, so CheckFocusedObject has to discover it.
    n[0].active = false;
    layout.CheckFocusedObject();
    EXPECT_EQ(layout.GetFocused(), row.expected < 0 ? nullptr : &n[row.expected]);
    EXPECT_FALSE(n[0].focused);
  }
}

TEST(Navigation, ANestedLayoutMovesFirstAndAFunctionReplacesTheLinks) {
  Node left, right, below;
  GUI::cGUIEmbeddedNavigationLayout nested;
  nested.GetLayout().SetHLink(&left, &right);
  nested.GetLayout().SetDefault(&left);
  // The nested layout chooses `left` here, before the outer layout is enabled and focuses `nested`
  // as its own default.
  nested.OnActivate();
  Node outerRight;
  cGUINavigationLayout outer;
  outer.SetHLink(&nested, &outerRight);
  outer.SetVLink(&nested, &below);
  outer.SetDefault(&nested);
  outer.Enable();
  EXPECT_TRUE(nested.IsFocused());
  EXPECT_TRUE(left.focused);
  sButtonEventData r = button(GUI::kButtonRight);
  // The nested layout uses up this press by going from `left` to `right`, so the outer focus does
  // not change.
  EXPECT_TRUE(outer.OnButtonEvent(r));
  EXPECT_EQ(outer.GetFocused(), &nested);
  EXPECT_TRUE(right.focused);
  EXPECT_TRUE(outer.OnButtonEvent(r));  // the nested layout cannot: the outer one moves
  EXPECT_EQ(outer.GetFocused(), &outerRight);
  EXPECT_FALSE(nested.IsFocused());
  EXPECT_FALSE(right.focused);

  // The lambda captures nothing and can name this pointer only because it is static. The
  // assignment is separate because a static is initialized once, while `below` is a new object on
  // each run of the test.
  static Node* s_target = nullptr;
  s_target = &below;
  outer.SetNavigationFunction(
      [](void*, GUI::cGUINavigationNode*, const Rv::Vector2_float& d) -> GUI::cGUINavigationNode* {
        return d.x < 0 ? s_target : nullptr;
      },
      nullptr);
  sButtonEventData l = button(GUI::kButtonLeft);
  // The link to the left of `outerRight` is `nested`; landing on `below` shows that the function's
  // answer is used instead.
  EXPECT_TRUE(outer.OnButtonEvent(l));
  EXPECT_EQ(outer.GetFocused(), &below);
  EXPECT_FALSE(outer.OnButtonEvent(r));
}

namespace {

// All handlers of a test write to one log, so it records the order of calls across them. The log
// is held by reference and must outlive the handlers.
struct Handler final : GUI::cGUIFocusableKeyboardEventHandler {
  Handler(std::vector<std::string>& log, const char* name, s8 priority = 0, bool takes = false)
      : log(log), name(name), takes(takes) {
    m_Priority = priority;
  }
  bool OnKeyEvent(sButtonEventData&) override {
    log.push_back(name + ":key");
    return takes;
  }
  void OnFocused() override { log.push_back(name + ":focused"); }
  void OnFocusLost() override { log.push_back(name + ":lost"); }
  std::vector<std::string>& log;
  std::string name;
  bool takes;
};

}  // namespace

TEST(KeyboardDispatch, ByPriorityToTheFirstTaker) {
  std::vector<std::string> log;
  Handler a(log, "a", 5), b(log, "b", -3, true), c(log, "c", 5), d(log, "d", 1);
  // RemoveHandler(2) below finds `b` by this id.
  a.m_Id = 1;
  b.m_Id = 2;
  GUI::cGUIKeyboardEventDispatcher dispatcher;
  EXPECT_EQ(dispatcher.m_Priority, s8(-1));
  EXPECT_EQ(dispatcher.m_Id, 255);
  dispatcher.AddHandler(&a, false);
  dispatcher.AddHandler(&b, false);
  dispatcher.AddHandler(&c, true);
  dispatcher.AddHandler(&d, true);
  sButtonEventData e = button(0);
  // Lower priority values go first: `b` at -3 takes the event, so the others are not called.
  EXPECT_TRUE(dispatcher.OnKeyEvent(e));
  EXPECT_EQ(log, std::vector<std::string>{"b:key"});
  dispatcher.RemoveHandler(2);
  log.clear();
  // Without `b` nobody takes the event, so all three are called and the result is false. `d` at 1
  // precedes `a` and `c`, which tie at 5 and run in the order they were added.
  EXPECT_FALSE(dispatcher.OnKeyEvent(e));
  EXPECT_EQ(log, (std::vector<std::string>{"d:key", "a:key", "c:key"}));
}

TEST(KeyboardDispatch, TheFocusableDispatcherCyclesOnCodeEight) {
  std::vector<std::string> log;
  Handler a(log, "a"), b(log, "b"), c(log, "c");
  GUI::cGUIFocusableKeyboardEventDispatcher root;
  EXPECT_TRUE(root.IsFocusedDispatcher());
  sButtonEventData next = button(GUI::kButtonNext);
  EXPECT_FALSE(root.OnKeyEvent(next));  // no current child
  for (Handler* h : {&a, &b, &c}) {
    root.m_Children.add(h);
    // Both halves are needed: the child list gives the order of the cycle, and the parent pointer
    // lets a child's SetFocused reach the dispatcher.
    h->SetParent(&root);
  }
  b.SetFocused();
  EXPECT_EQ(root.GetCurrent(), &b);
  log.clear();
  // The current child sees the key first, and only when it declines does the focus move on. The
  // newly focused child does not get that same press, so "c:key" appears only with the second one.
  EXPECT_TRUE(root.OnKeyEvent(next));
  EXPECT_TRUE(root.OnKeyEvent(next));  // the root wraps around
  EXPECT_EQ(root.GetCurrent(), &a);
  EXPECT_EQ(log, (std::vector<std::string>{"b:key", "b:lost", "c:focused", "c:key", "c:lost", "a:focused"}));
  sButtonEventData held = button(GUI::kButtonNext, sButtonEventData::kHeld);
  EXPECT_FALSE(root.OnKeyEvent(held));
  EXPECT_EQ(root.GetCurrent(), &a);

  // One child in a root: code 8 comes back to it, which changes nothing.
  std::vector<std::string> solo;
  Handler only(solo, "only");
  GUI::cGUIFocusableKeyboardEventDispatcher single;
  single.m_Children.add(&only);
  only.SetParent(&single);
  only.SetFocused();
  EXPECT_FALSE(single.OnKeyEvent(next));
  EXPECT_EQ(single.GetCurrent(), &only);

  // A nested dispatcher under a parent of several children stops at its
  // last child; forcing a child of it focuses the nested one first.
  std::vector<std::string> nestedLog;
  Handler x(nestedLog, "x"), y(nestedLog, "y"), other(nestedLog, "other");
  GUI::cGUIFocusableKeyboardEventDispatcher parent, nested;
  parent.m_Children.add(&nested);
  parent.m_Children.add(&other);
  nested.SetParent(&parent);
  other.SetParent(&parent);
  nested.m_Children.add(&x);
  nested.m_Children.add(&y);
  x.SetParent(&nested);
  y.SetParent(&nested);
  EXPECT_FALSE(nested.IsFocusedDispatcher());
  // Focusing `nested` first selects its first child, so the log shows `x` gaining and losing the
  // focus before `y` gets it.
  y.SetFocused();
  EXPECT_EQ(parent.GetCurrent(), &nested);
  EXPECT_TRUE(nested.IsFocusedDispatcher());
  EXPECT_EQ(nested.GetCurrent(), &y);
  EXPECT_FALSE(nested.OnKeyEvent(next));
  // The parent offers the key to `nested` again, hence the second "y:key"; since that fails,
  // `other` gets the focus and `nested` drops its current child.
  EXPECT_TRUE(parent.OnKeyEvent(next));  // the parent moves on
  EXPECT_EQ(parent.GetCurrent(), &other);
  EXPECT_EQ(nested.GetCurrent(), nullptr);
  EXPECT_EQ(nestedLog, (std::vector<std::string>{"x:focused", "x:lost", "y:focused", "y:key", "y:key", "y:lost",
                                                 "other:focused"}));
}

namespace {

// It has no handler base class; the adapter only needs an OnKeyEvent member to call.
struct KeyLayer {
  bool OnKeyEvent(sButtonEventData& e) {
    codes.push_back(e.m_Button);
    return true;
  }
  std::vector<s32> codes;
};

}  // namespace

TEST(KeyboardDispatch, TheAdapterHandsEventsToItsOwner) {
  KeyLayer owner;
  GUI::tGUIKeyboardEventHandler<KeyLayer> handler;
  sButtonEventData e = button(5);
  // Without an owner the event counts as unhandled.
  EXPECT_FALSE(handler.OnKeyEvent(e));
  handler.SetOwner(&owner);
  EXPECT_TRUE(handler.OnKeyEvent(e));
  EXPECT_EQ(owner.codes, std::vector<s32>{5});
}
