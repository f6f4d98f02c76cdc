// The slingshots, bumpers and springs that a table refuses at load, each
// with a message naming the object, and nothing of them left in the
// physics scene.
#include "ElementRig.h"

#include "support/LoadErrors.h"

#include <gtest/gtest.h>

using elemtest::Rig;

namespace {

// Each case starts from a working element and appends one bad line. A later assignment replaces an
// earlier one: kSling sets "Clipname" to "hit", the added line makes it "kick", and the message
// quotes "kick".
TEST(ElementLoad, ElementsThatCannotWorkAreRefused) {
  struct Case {
    std::string lines;
    const char* says;
  };
  const std::string sling = elemtest::kSling;
  const std::string bumper = elemtest::kBumper;
  // "mecha" is a separate animation object (class 5). The spring reaches its animation through it
  // and not by a file name of its own.
  const std::string mecha = "mecha = obj(5, \"mecha\")\nmecha.Animation = \"spring.rva\"\n";
  const std::string spring = mecha + "sp = obj(4, \"sp\")\nsp.geometry = \"spring\"\nsp.mecha = mecha\n";
  // Some values fail although they look usable. "Hit" differs from the clip "hit" only in case.
  // "hit.rva" is in the table, but the rig provides a physics player for "spring.rva" alone. The
  // node "bumper" exists, but the spring's animation has a channel only for the node "spring".
  const Case cases[] = {
      {sling + "sling.Animation = \"nope.rva\"\n",
       "slingshot \"sling\": \"Animation\" names no animation of the table: \"nope.rva\""},
      {sling + "sling.Animation = \"\"\n", "slingshot \"sling\": \"Animation\" names no animation of the table: \"\""},
      {sling + "sling.Clipname = \"kick\"\n", "slingshot \"sling\": \"Clipname\" names no clip of its animation: \"kick\""},
      {sling + "sling.Clipname = \"\"\n", "slingshot \"sling\": \"Clipname\" names no clip of its animation: \"\""},
      {sling + "sling.geometry2 = \"nowhere\"\n",
       "slingshot \"sling\": names no node of the table model: \"nowhere\""},
      {bumper + "bumper.Animation = \"nope.rva\"\n",
       "bumper \"bumper\": \"Animation\" names no animation of the table: \"nope.rva\""},
      {bumper + "bumper.Clipname = \"Hit\"\n", "bumper \"bumper\": \"Clipname\" names no clip of its animation: \"Hit\""},
      {bumper + "bumper.geometry = \"nowhere\"\n",
       "bumper \"bumper\": \"geometry\" names no node of the table model: \"nowhere\""},
      {"sp = obj(4, \"sp\")\nsp.geometry = \"spring\"\n", "spring \"sp\": \"mecha\" names no animation object"},
      {spring + "mecha.Animation = \"nope.rva\"\n", "spring \"sp\": the animation of \"mecha\" is not loaded"},
      {spring + "mecha.Animation = \"hit.rva\"\n", "spring \"sp\": the animation of \"mecha\" is not loaded"},
      {spring + "sp.geometry = \"bumper\"\n", "spring \"sp\": the animation of \"mecha\" has no track for \"geometry\""},
      {spring + "sp.geometry = \"nowhere\"\n", "spring \"sp\": \"geometry\" names no node of the table model"},
      {spring + "sp.accleration = -1\n", "spring \"sp\": \"accleration\" must not be negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Rig rig(c.lines, nullptr, false);
    EXPECT_EQ(rvtest::refusalOf([&] { rig.t.initialize(); }), c.says);
    // The count must be zero after the refusal, including for elements whose other properties were
    // valid.
    rig.t.scene().makeClean();
    EXPECT_EQ(rig.t.scene().allBodies().count(), 0);
  }
  // A bumper without an animation loads (and never reports hits).
  Rig plain("b = obj(2, \"b\")\nb.geometry = \"bumper\"\n");
  // The body exists without a player, so a missing "Animation" is accepted while a wrong or empty
  // one is refused above.
  EXPECT_NE(plain.bumper("b")->GetBody(), nullptr);
  EXPECT_EQ(plain.bumper("b")->GetPlayer(), nullptr);
}

}  // namespace
