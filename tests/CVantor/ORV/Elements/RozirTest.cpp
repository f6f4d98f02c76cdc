// The playfield toys' displays against a recording renderer: the frames
// each toy describes, what "play", "setVisible" and "ReSet" ask of the
// renderer and record, and the replay after a saved game is loaded.
#include "Elements/RozirManager.h"

#include "support/Command.h"
#include "support/ToyDoubles.h"

#include "Engine/DataBufferIOHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const std::vector<std::string> kClasses = {"RozirManager", "Rozir", "Rozir_Classic"};

// The manager "m" (geometry name "toy") and the toys' lines.
std::string skeleton(const std::string& toys) {
  return rvtest::makeSkeleton(kClasses, "m = obj(0, \"m\")\nm.geometry_base = \"toy\"\n" + toys);
}

// A toy of that class (1 "Rozir", 2 "Rozir_Classic") with that many parts
// and no frames.
std::string toy(const char* name, int type, int parts) {
  const std::string n(name);
  return n + " = obj(" + std::to_string(type) + ", \"" + n + "\")\n" + n + ".rozirManager = m\n" + n +
         ".Foreground_NumOfParts = " + std::to_string(parts) + "\n" + n + ".Background_FPS = 8\n" + n +
         ".Foreground_FPS = 24\n";
}

struct Toys {
  explicit Toys(const std::string& toys, bool renderers = true) {
    t.makeRenderers = renderers;
    EXPECT_TRUE(t.parse(skeleton(toys)));
    t.initialize();
  }
  RozirManager* manager() { return t.object<RozirManager>("m"); }
  VTRozir* toy(const char* name) { return t.object<VTRozir>(name); }
  void play(const char* name, s64 part) { rvtest::TestTable::call(toy(name), "play", part); }
  void call(const char* name, const char* slot) { rvtest::TestTable::call(toy(name), slot); }

  rvtest::ToyTable t;
};

TEST(ToyDisplays, EachToyDescribesItsGeometryAndFramesInOrder) {
  struct Case {
    const char* what;
    std::string lines;
    Strings log;  // what the table's initialization asked of the renderer
  } cases[] = {
      {"background, then foreground frames",
       toy("a", 1, 5) + "a.Background_base = \"bg\"\na.Background_frames = 3\na.Foreground_base = \"fg\"\n"
                        "a.Foreground_frames = 2\na.Foreground_looped = false\n",
       {"geometry(toy,5,8,24,0)=0", "bg(bg0000.rvt)", "bg(bg0001.rvt)", "bg(bg0002.rvt)", "fg(fg0000.rvt)",
        "fg(fg0001.rvt)", "reset()"}},
      {"counts of 0 and the default add none; the classic toy names its own geometry",
       toy("a", 1, 2) + "a.Background_base = \"bg\"\na.Background_frames = 0\na.Foreground_base = \"fg\"\n" +
           toy("c", 2, 3) + "c.geometry_base = \"own\"\nc.Foreground_base = \"x\"\nc.Foreground_frames = -7\n",
       {"geometry(toy,2,8,24,1)=0", "geometry(own,3,8,24,1)=1", "reset()"}},
  };
  for (const Case& c : cases) {
    Toys toys(c.lines);
    EXPECT_EQ(toys.t.take(), c.log) << c.what;
    EXPECT_EQ(toys.t.renderersMade, 1) << c.what;
  }

  // Numbers past four digits keep all of theirs.
  Toys many(toy("a", 1, 1) + "a.Background_base = \"bg\"\na.Background_frames = 12000\n");
  const Strings log = many.t.take();
  ASSERT_EQ(log.size(), 12002u);
  EXPECT_EQ(log[1], "bg(bg0000.rvt)");
  EXPECT_EQ(log[10000], "bg(bg9999.rvt)");
  EXPECT_EQ(log[12000], "bg(bg11999.rvt)");
}

TEST(ToyDisplays, PlayClampsRecordsAndShows) {
  Toys toys(toy("a", 1, 5) + toy("b", 1, 50) + toy("none", 1, 0));
  toys.t.take();
  RozirManager& m = *toys.manager();
  EXPECT_EQ(*m.GetVisibleObj(), RozirManager::kNone);

  toys.play("a", -4);
  toys.play("a", 99);
  // Only the low 32 bits count: 2^32 + 3 is part 3.
  toys.play("a", (s64(1) << 32) + 3);
  EXPECT_EQ(toys.t.take(), (Strings{"visible(0)", "play(0)", "visible(0)", "play(4)", "visible(0)", "play(3)"}));
  EXPECT_EQ(*m.GetVisibleObj(), 0);

  toys.play("b", 31);
  toys.play("b", 40);
  EXPECT_EQ(toys.t.take(), (Strings{"visible(1)", "play(31)", "visible(1)", "play(40)"}));
  ASSERT_EQ(m.GetRozirStates()->count(), 3);
  EXPECT_EQ((*m.GetRozirStates())[0], 0b11001);
  EXPECT_EQ(u32((*m.GetRozirStates())[1]), 0x80000000u);  // part 40 is not recorded

  // "setVisible" shows without playing; a toy without parts plays nothing.
  toys.call("a", "setVisible");
  toys.play("none", 0);
  EXPECT_EQ(toys.t.take(), (Strings{"visible(0)"}));
  EXPECT_EQ(*m.GetVisibleObj(), 0);

  // "ReSet" clears the toy's record and stops its parts; the visible toy
  // stays.
  toys.call("b", "ReSet");
  EXPECT_EQ(toys.t.take(), (Strings{"reset(1)"}));
  EXPECT_EQ((*m.GetRozirStates())[1], 0);
  EXPECT_EQ(*m.GetVisibleObj(), 0);
}

TEST(ToyDisplays, WithoutManagerOrRendererTheSlotsDoNothing) {
  // No manager: the toy never registers.
  Toys loose("t = obj(1, \"t\")\nt.Foreground_NumOfParts = 3\n");
  loose.t.take();
  for (const char* slot : {"setVisible", "ReSet"}) loose.call("t", slot);
  loose.play("t", 1);
  EXPECT_EQ(loose.t.renderersMade, 0);
  EXPECT_EQ(loose.toy("t")->GetGeometry(), -1);

  // A table that makes no renderer.
  Toys none(toy("a", 1, 3), false);
  for (const char* slot : {"setVisible", "ReSet"}) none.call("a", slot);
  none.play("a", 1);
  EXPECT_EQ(none.manager()->GetRenderer(), nullptr);
  EXPECT_EQ(*none.manager()->GetVisibleObj(), RozirManager::kNone);
  EXPECT_EQ(none.manager()->GetRozirStates()->count(), 0);
  EXPECT_FALSE(none.manager()->PostLoad());

  // After the geometry is destroyed.
  Toys gone(toy("a", 1, 3));
  gone.t.take();
  gone.manager()->DestroyGeometry();
  EXPECT_EQ(gone.t.take(), (Strings{"destroyed"}));
  gone.play("a", 1);
  gone.call("a", "ReSet");
  gone.call("a", "setVisible");
  EXPECT_TRUE(gone.t.take().empty());
  EXPECT_EQ((*gone.manager()->GetRozirStates())[0], 0);
}

// The saved bytes of "VisibleObj" and "RozirStates", as the engine's
// providers of the two properties write them, read back by Python.
std::string savedByPython(RozirManager& m) {
  const VTTargetDesc* desc = m.GetDesc();
  std::vector<u8> bytes(256);
  DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
  for (const char* name : {"VisibleObj", "RozirStates"}) {
    const s32 i = m.FindProperty(Rv::PureString(name));
    EXPECT_GE(i, 0) << name;
    if (i < 0) return "";
    EXPECT_TRUE(desc->properties[i].IsSaved()) << name;
    const void* value = std::string(name) == "VisibleObj" ? static_cast<const void*>(m.GetVisibleObj())
                                                          : static_cast<const void*>(m.GetRozirStates());
    desc->properties[i].provider->SaveValue(out, value, 0xFFFFFFFF);
  }
  std::string hex;
  char digits[3];
  for (u32 k = 0; k < out.GetPosition(); ++k) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[k]);
    hex += digits;
  }
  return rvtest::runPython("import struct\nb = bytes.fromhex('" + hex +
                           "')\n(v, n) = struct.unpack_from('<ih', b, 0)\n"
                           "print(v, list(struct.unpack_from('<%di' % n, b, 6)), len(b) == 6 + 4 * n)\n");
}

TEST(ToyDisplays, ALoadReplaysTheRecordToyByToy) {
  const std::string lines = toy("a", 1, 4) + toy("b", 1, 4);
  struct Case {
    const char* what;
    void (*before)(Toys&);  // after the plays, before the save
    std::string saved;       // as Python reads it
    Strings replay;          // the load's renderer calls
    std::string loaded;      // the two properties after the load
  } cases[] = {
      // A played last: saved visible; the replay ends on B.
      {"both toys", [](Toys&) {}, "0 [2, 4] True\n",
       {"reset()", "visible(0)", "play(1)", "visible(1)", "play(2)", "visible(1)"}, "1 [2, 4] True\n"},
      {"A reset", [](Toys& t) { t.call("a", "ReSet"); }, "0 [0, 4] True\n",
       {"reset()", "visible(1)", "play(2)", "visible(1)"}, "1 [0, 4] True\n"},
      {"the manager reset", [](Toys& t) { t.manager()->Reset(); }, "-2147483648 [0, 0] True\n", {"reset()"},
       "-2147483648 [0, 0] True\n"},
  };
  for (const Case& c : cases) {
    Toys first(lines);
    first.play("b", 2);
    first.play("a", 1);
    c.before(first);
    EXPECT_EQ(savedByPython(*first.manager()), c.saved) << c.what;
    const std::string state = first.t.saveEngine();

    Toys second(lines);
    second.t.take();
    ASSERT_TRUE(second.t.loadEngine(state)) << c.what;
    EXPECT_EQ(second.t.take(), c.replay) << c.what;
    EXPECT_EQ(savedByPython(*second.manager()), c.loaded) << c.what;
  }
}

TEST(ToyDisplays, LoadedEntriesForGeometriesWithoutAToyAreIgnored) {
  Toys toys(toy("a", 1, 4));
  RozirManager& m = *toys.manager();
  Rv::DynamicArray<s32> states;
  for (s32 s : {1 << 3, 0x7, -1}) states.add(s);
  m.SetRozirStates(states);
  m.SetVisibleObj(2);
  toys.t.take();
  EXPECT_FALSE(m.PostLoad());
  EXPECT_EQ(toys.t.take(), (Strings{"reset()", "visible(0)", "play(3)", "visible(0)"}));
  ASSERT_EQ(m.GetRozirStates()->count(), 1);
  EXPECT_EQ((*m.GetRozirStates())[0], 1 << 3);
  // The loaded visible index named no toy; the replayed one is visible.
  EXPECT_EQ(*m.GetVisibleObj(), 0);

  m.Reset();
  m.SetVisibleObj(7);
  toys.t.take();
  m.PostLoad();
  EXPECT_EQ(toys.t.take(), (Strings{"reset()"}));
  EXPECT_EQ(*m.GetVisibleObj(), RozirManager::kNone);

  // A renderer the host has already restored from the table state is left
  // as it shows the saved picture.
  m.SetRozirStates(states);
  static_cast<rvtest::RecordingToyRenderer*>(m.GetRenderer())->loaded = true;
  EXPECT_FALSE(m.PostLoad());
  EXPECT_TRUE(toys.t.take().empty());
  EXPECT_EQ((*m.GetRozirStates())[0], 1 << 3);
}

}  // namespace
