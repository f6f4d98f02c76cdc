#pragma once
// A component group that keeps the events it is told (event and id),
// without allocating, for the widget suites.
//
//   rvtest::EventRecordingGroup group;
//   new cButtonSetButton(&group, ...);  ...   EXPECT_EQ(group.Take(), (std::vector<s32>{1, 0}));
#include "GUI/GUIComponent.h"

#include <algorithm>
#include <array>
#include <vector>

namespace rvtest {

// A group that keeps the events it is told (event and id), without
// allocating.
struct EventRecordingGroup : GUI::cGUIComponentGroup {
  std::array<s32, 4096> events{};
  std::array<s32, 4096> ids{};
  s32 count = 0;
  void OnComponentEvent(s32 event, s32 id) override {
    if (count < s32(events.size())) {
      events[count] = event;
      ids[count] = id;
    }
    ++count;
  }
  std::vector<s32> Take() {
    std::vector<s32> out(events.begin(), events.begin() + std::min<s32>(count, s32(events.size())));
    count = 0;
    return out;
  }
  // Takes every component out of the group and deletes it.
  void DeleteComponents() {
    while (GetComponentCount() > 0) {
      GUI::cGUIComponent* gone = GetComponentByIndex(0);
      RemoveComponent(gone);
      delete gone;
    }
  }
  // How many of the events kept are that event.
  s32 Count(s32 event) const {
    s32 n = 0;
    for (s32 i = 0; i < std::min<s32>(count, s32(events.size())); ++i) n += events[i] == event;
    return n;
  }
};

}  // namespace rvtest
