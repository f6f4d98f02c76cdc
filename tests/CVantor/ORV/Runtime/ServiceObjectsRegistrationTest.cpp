// What the table's service objects register (skeletons and saved games
// depend on it), read from the engine's class descriptors, and a skeleton
// holding each of them read in its text form and in the binary form the
// skeleton tool writes.
#include "Runtime/DotMatrixHandler.h"
#include "Runtime/OnScreenButtons.h"

#include "Engine/VTEngine.h"
#include "Engine/VTTypeRegistry.h"

#include "support/SkeletonForms.h"
#include "support/TableDoubles.h"

#include "lib/SkeletonWriter.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::toString;
using Rows = std::vector<std::string>;

// The class's own members in registration order: "property name type
// default flags [from-to]", "slot name type", "signal name type"; then the
// variant sizes when the class has any.
Rows registration(const char* className) {
  // Types are initialized before the lookup by name, so the helper works as the first thing a test
  // does; the table test below calls it once per class, so this line also runs repeatedly.
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* d = VTTarget::FindDesc(className);
  // EXPECT and a plain return stand here because gtest's ASSERT macros need a void function. An
  // unknown class yields empty rows, which then also differ from the expected ones.
  EXPECT_NE(d, nullptr) << className;
  if (!d) return {};
  EXPECT_EQ(toString(d->name), className);
  Rows rows;
  for (s32 i = 0; i < d->properties.count(); ++i) {
    const VTPropertyDesc& p = d->properties[i];
    // The default is turned into text by the property's own provider, with a null engine because
    // no engine exists here. X of the nudge object becomes "property X float 0.500 0", the last
    // number being its flags.
    std::string row = "property " + toString(p.name) + " " + toString(p.signature) + " " +
                      toString(p.provider->ToString(nullptr, p.provider->GetDefaultValue())) + " " +
                      std::to_string(p.flags);
    // The version range is written when it is narrower than 0 to 0xFFFFFFFF. The State property of
    // OnScreenButtons therefore ends in "0-5", while its Enabled property has no suffix.
    if (p.versionFrom != 0 || p.versionTo != 0xFFFFFFFFu) {
      row += " " + std::to_string(p.versionFrom) + "-" + std::to_string(p.versionTo);
    }
    rows.push_back(row);
  }
  // Slots follow the properties and signals follow the slots, each in descriptor order. Since the
  // rows are compared as vectors, a member that merely changes place fails the test just as a
  // renamed one does.
  for (s32 i = 0; i < d->slots.count(); ++i) {
    rows.push_back("slot " + toString(d->slots[i].name) + " " + toString(d->slots[i].valueType));
  }
  for (s32 i = 0; i < d->signals.count(); ++i) {
    rows.push_back("signal " + toString(d->signals[i].name) + " " + toString(d->signals[i].valueType));
  }
  // A class without fixed variant sizes gets no row at all, so the expected lists can leave it
  // out; DefaultHighScoreTable gives "sizes 10".
  if (d->allowedSizes.count() > 0) {
    std::string sizes = "sizes";
    for (s32 size : d->allowedSizes) sizes += " " + std::to_string(size);
    rows.push_back(sizes);
  }
  return rows;
}

// The expected rows are literals rather than a recorded file, so a change to a class's
// registration has to be made here by hand too. The same array then drives the ancestry check at
// the end.
TEST(ServiceObjects, RegistrationsFollowTheTables) {
  const struct {
    const char* name;
    Rows rows;
  } classes[] = {
      {"TableNudgeInterface",
       {"property X float 0.500 0", "property Y float 0.500 0", "slot setX float", "slot setY float",
        "slot nudge void"}},
      {"DotMatrixHandler",
       {"property On bool False 3", "property last_size s64 3 3", "property last_pos s64 -1 3",
        "slot On void", "slot Off void", "slot DMD_size_OFF void", "slot DMD_size_Small void",
        "slot DMD_size_Medium void", "slot DMD_size_Large void", "slot DMD_Position_Center void",
        "slot DMD_Position_topLeft void", "slot DMD_Position_topCenter void", "slot DMD_Position_topRight void",
        "slot DMD_Position_bottomLeft void", "slot DMD_Position_bottomRight void",
        "slot setDotmatrixColorPreset Rv::s64"}},
      {"TableSettingsInterface",
       {"slot setDotmatrixColorPreset Rv::s64", "slot setDetailedScoreFeedback bool",
        "slot setDotmatrixSubtitles bool", "slot setDotmatrixLocalisation bool", "slot registerHighscore Rv::s64",
        "slot registerInitial VTUcs2", "slot AddLocalHighScore void", "slot resetLocalHighScores void",
        "slot getSystemLanguage void", "slot getDotmatrixLanguage void", "slot setBallCollisionNudgeLimit float",
        "signal lang_ENG void", "signal lang_FR void", "signal lang_IT void", "signal lang_GER void",
        "signal lang_SPA void", "signal lang_JAP void"}},
      {"LegalStateChecker", {"slot getAvailabilityStatus void", "signal availailityStatus bool"}},
      {"AchievementAndTrophyBox",
       {"property index s64 None 2", "slot earned void", "slot getAvailabilityStatus void",
        "signal availailityStatus bool"}},
      {"HighScoreInterface",
       {"slot getNumOfHighScores void", "slot reset void", "slot getScore Rv::s64", "slot getInitial Rv::s64",
        "slot evaluateHighScore Rv::s64", "signal numOfHighScores Rv::s64", "signal score Rv::s64",
        "signal initial VTUcs2", "signal inputInitial Rv::s64", "signal notHighScore void"}},
      {"DefaultHighScoreTable",
       {"property Entry_0 VTUcs2 None 2", "property Entry_1 VTUcs2 None 2", "property Entry_2 VTUcs2 None 2",
        "property Entry_3 VTUcs2 None 2", "property Entry_4 VTUcs2 None 2", "property Entry_5 VTUcs2 None 2",
        "property Entry_6 VTUcs2 None 2", "property Entry_7 VTUcs2 None 2", "property Entry_8 VTUcs2 None 2",
        "property Entry_9 VTUcs2 None 2", "sizes 10"}},
      {"HowToPlayInterface", {"signal start void", "signal page Rv::s64", "signal finish void"}},
      {"SysEvent", {"property type VTStr None 2", "slot trigger void"}},
      {"OnScreenButtons",
       {"property State bool False 3 0-5", "property Enabled bool True 0", "property Type int \"Launch\" 2 0-5",
        "property Position int \"Default\" 0", "property Texture VTStr None 0", "property DisabledTexture VTStr None 0",
        "slot On void", "slot Off void", "slot Set bool", "slot Get void", "slot Enable void", "slot Disable void",
        "slot SetEnabled bool", "slot SetTexture VTStr", "slot SetDisabledTexture VTStr", "signal State bool"}},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports each class that differs, with
  // its name.
  for (const auto& c : classes) EXPECT_EQ(registration(c.name), c.rows) << c.name;

  // Properties keep the engine's signatures (an s64 property is "s64", as
  // every class's is); an empty text and the invalid s64 (the box's
  // index) read "None". Each class derives from VTTarget alone; the groups
  // of the high-score entries are "Entry_" with indices 0 to 9.
  const VTTargetDesc* entries = VTTarget::FindDesc("DefaultHighScoreTable");
  ASSERT_NE(entries, nullptr);
  // Place in the descriptor, digit in the name and group index must agree: properties[3] is
  // Entry_3 with groupIndex 3.
  for (s32 i = 0; i < 10; ++i) {
    EXPECT_EQ(toString(entries->properties[i].groupName), "Entry_");
    EXPECT_EQ(entries->properties[i].groupIndex, i);
  }
  for (const auto& c : classes) {
    const VTTargetDesc* d = VTTarget::FindDesc(c.name);
    ASSERT_NE(d, nullptr);
    // The ancestry list contains the class itself. One entry that equals d therefore means no
    // other registered class stands in between; the count is asserted first because entry 0 is
    // read next.
    ASSERT_EQ(d->ancestry.count(), 1) << c.name;
    EXPECT_EQ(d->ancestry[0], d) << c.name;
  }
}

// Every class with values away from the defaults and one connection.
const char* const kSkeleton =
    "n = obj(0, \"n\")\n"
    "h = obj(1, \"h\")\n"
    "s = obj(2, \"s\")\n"
    "l = obj(3, \"l\")\n"
    "a = obj(4, \"a\")\n"
    "i = obj(5, \"i\")\n"
    "d = obj(6, \"d\")\n"
    "g = obj(7, \"g\")\n"
    "e = obj(8, \"e\")\n"
    "o = obj(9, \"o\")\n"
    "n.X = -1.25\n"
    "n.Y = 3\n"
    "h.On = True\n"
    "h.last_size = 1\n"
    "h.last_pos = 4\n"
    "a.index = 12\n"
    "d.Entry_0 = \"AAA\"\n"
    "d.Entry_9 = \"ZZZ\"\n"
    "e.type = \"launchbutton_start\"\n"
    "o.State = True\n"
    "o.Enabled = False\n"
    "o.Type = \"Fullscreen Launch\"\n"
    "o.Position = \"Bottom\"\n"
    "o.Texture = \"up.png\"\n"
    "o.DisabledTexture = \"down.png\"\n"
    "l.connect(\"availailityStatus\", o, \"Set\")\n";

// The order matters: the number in each obj(k, ...) line of kSkeleton is an index into this list,
// so obj(9, "o") is the OnScreenButtons object. A class added or moved here needs the same change
// there and in the row indices used below.
const std::vector<std::string> kClasses = {"TableNudgeInterface", "DotMatrixHandler", "TableSettingsInterface",
                                           "LegalStateChecker",   "AchievementAndTrophyBox", "HighScoreInterface",
                                           "DefaultHighScoreTable", "HowToPlayInterface", "SysEvent",
                                           "OnScreenButtons"};

// Every object's class, name and properties as text.
Rows objects(VTEngine& engine) {
  Rows rows;
  // Rows follow the engine's object order, so two engines compare equal only when their objects
  // also stand in the same order.
  for (s32 k = 0; k < engine.GetObjectCount(); ++k) {
    VTTarget* object = engine.GetObject(u32(k));
    std::string row = toString(object->GetDesc()->name) + " " + toString(object->GetName());
    for (s32 i = 0; i < object->GetDesc()->properties.count(); ++i) {
      const VTPropertyDesc& p = object->GetProperty(u32(i));
      // The value is read through the object's own property pointer and formatted by the provider,
      // this time with the engine at hand. One loop thus covers bools, numbers and texts without
      // knowing their types.
      row += " " + toString(p.name) + "=" + toString(p.provider->ToString(&engine, object->GetPropertyPointer(u32(i))));
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(ServiceObjects, ASkeletonReadsTheSameInTextAndInBinaryForm) {
  rvtest::SkeletonForms forms;
  // Nothing below makes sense unless both forms were read, so a failure stops here with the
  // reader's error text.
  ASSERT_TRUE(forms.read(rvtest::makeSkeleton(kClasses, kSkeleton))) << forms.error;
  VTEngine& fromText = forms.fromText;
  VTEngine& fromBinary = forms.fromBinary;

  const Rows rows = objects(fromText);
  // The size is asserted before rows[1] and rows[9] are indexed. The binary engine is compared
  // with the text engine as a whole, so the literal checks below need to look at the text rows
  // alone.
  ASSERT_EQ(rows.size(), kClasses.size());
  EXPECT_EQ(objects(fromBinary), rows);
  // These values differ from the registered defaults (On False, last_size 3, last_pos -1), so an
  // assignment lost while reading would show. The same holds for the button object's six
  // properties.
  EXPECT_EQ(rows[1], "DotMatrixHandler h On=True last_size=1 last_pos=4");
  EXPECT_EQ(rows[9],
            "OnScreenButtons o State=True Enabled=False Type=\"Fullscreen Launch\" Position=\"Bottom\" "
            "Texture=\"up.png\" DisabledTexture=\"down.png\"");
  // The connection came along: the checker's answer (false outside a
  // table) switches the button object.
  for (VTEngine* engine : {&fromText, &fromBinary}) {
    VTTarget* checker = engine->FindObjectByShortID(Rv::PureString("l"));
    auto* button = dynamic_cast<OnScreenButtons*>(engine->FindObjectByShortID(Rv::PureString("o")));
    // The cast gives null for a missing object as well as for one of another class, and both
    // pointers are used right after.
    ASSERT_TRUE(checker && button);
    rvtest::TestTable::call(checker, "getAvailabilityStatus");
    // The skeleton sets o.State to True, so false can be seen here only if the checker's signal
    // travelled over the connection into the button's Set slot. Without the connection the state
    // would still be True.
    EXPECT_FALSE(*button->GetState());
  }
}

}  // namespace
