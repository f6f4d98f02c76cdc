#pragma once
// The test modes' rig: the menu rig's table that is also a lamp table (its
// registry without a host: the All controller's slots are read directly),
// the test modes' classes after the menu rig's, and a page "P" under the
// root that holds the testers.
#include "MenuRig.h"

#include "Lamps/AllLightController.h"
#include "Lamps/LampTableServices.h"

#include "support/SignalRecorder.h"
#include "support/SoundDoubles.h"
#include "support/TableDoubles.h"
#include "support/TableServiceDefaults.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace testmodes {

inline const std::vector<std::string>& Classes() {
  static const std::vector<std::string> classes = [] {
    std::vector<std::string> all = menutest::MenuClasses();
    for (const char* c : {"Sample", "Light", "Flash", "GUISoundTester", "GUIDotmatrixAnimTester",
                          "GUIFlasherTester", "GUILightTester"}) {
      all.push_back(c);
    }
    return all;
  }();
  return classes;
}

// An object line: short id, and the object's name (the id when empty).
inline std::string O(const std::string& cls, const std::string& id, const std::string& name = "") {
  size_t index = 0;
  while (index < Classes().size() && Classes()[index] != cls) ++index;
  EXPECT_LT(index, Classes().size()) << cls;
  return id + " = obj(" + std::to_string(index) + ", \"" + (name.empty() ? id : name) + "\")\n";
}

// A menu page "P" (tag "P") under the root, with the testers (each titled
// "MODE") as its children in this order.
inline std::string Page(const std::vector<std::string>& children) {
  std::string lines = O("GUIMenu", "P") + "P.tag = \"P\"\nP.EntryName = \"TESTS\"\n";
  for (const std::string& c : children) lines += c + ".EntryName = \"MODE\"\n";
  lines += "menu.connect(\"Childs\", P, \"parent\")\n";
  if (children.size() == 1) return lines + "P.connect(\"Childs\", " + children[0] + ", \"parent\")\n";
  lines += O("ReplicatorFocus", "pr") + "P.connect(\"Childs\", pr, \"input\")\n";
  for (size_t i = 0; i < children.size(); ++i) {
    lines += "pr.connect(\"Signal" + std::to_string(i + 1) + "\", " + children[i] + ", \"parent\")\n";
  }
  return lines;
}

// The root's own sounds are left out of the sound test.
inline std::string RootSoundsSkipped() {
  std::string lines;
  for (const char* s : {"enter", "back", "left", "right", "failed", "save"}) {
    lines += std::string(s) + ".skipTest = true\n";
  }
  return lines;
}

// The menu table that is also a lamp table: its registry without a host
// (the All controller's slots are read directly).
class TesterTable : public menutest::MenuTable, public LampTableServices {
  rvtest::OfferedServices m_offered{*this};

 public:
  AllLightController& GetLightController() override { return registry; }
  AllLightController registry{this, nullptr};
};

struct Rig {
  // objects before the root; page: the root's links. With record the table
  // sounds go to a recording audio manager, else to the current one.
  Rig(const std::string& objects, const std::string& links, bool record = true) {
    if (record) audio.emplace();
    ok = table.build(Classes(), objects + menutest::RootLines(RootSoundsSkipped()) + links);
    if (!ok) return;
    table.registry.InitAllCtrl1();
    recorder = rvtest::SignalRecorder::Add(table);
    table.menu()->Activate();
  }
  template <class T>
  T* node(const std::string& id) {
    return table.node<T>(id);
  }
  int plays(const std::string& sound) { return table.as<rvtest::SampleProbe>(sound)->plays; }
  void watch(const std::string& id, const std::vector<std::string>& signals) {
    EXPECT_TRUE(recorder->Watch(table.obj(id), signals, id));
  }
  void focus(const std::string& id) { menutest::call(table.obj(id), "setFocus"); }

  std::optional<rvtest::RecordingSfxPlayer> audio;
  TesterTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

}  // namespace testmodes
