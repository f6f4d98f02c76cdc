// The game's engine interface: texts from the current language's table,
// then English, then the key itself.
#include "Runtime/ORVInterface.h"

#include "TableRig.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTUtil.h"
#include "Runtime/DotMatrixTableServices.h"

#include "Game/Applet.h"

#include "rv/Ucs2.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies by length, so the text needs no terminator.
std::u16string units(const Rv::PureUcs2& text) { return std::u16string(text.data(), text.data() + text.length()); }

Rv::Ucs2 ucs2(const char* utf8) { return Rv::Ucs2(utf8); }

// The two string tables are globals, so every test starts by emptying and refilling them and
// leaves them empty for the tests after it. The keys cover a text in both tables, one in English
// only and one in the current language only.
struct Texts : ::testing::Test {
  void SetUp() override {
    tableStringTable.initialize();
    tableStringTable_eng.initialize();
    tableStringTable.addData(Rv::PureString("BOTH"), ucs2("beide"));
    tableStringTable_eng.addData(Rv::PureString("BOTH"), ucs2("both"));
    tableStringTable_eng.addData(Rv::PureString("ENG"), ucs2("english only"));
    // A key with non-ASCII characters, as its UTF-8 bytes.
    tableStringTable.addData(Rv::PureString("GR\xC3\x9C\xC3\x9F"), ucs2("gruss"));
  }
  void TearDown() override {
    tableStringTable.initialize();
    tableStringTable_eng.initialize();
  }
  ORVInterface host;
};

TEST_F(Texts, TheLanguageFallsBackToEnglishAndEnglishToTheKey) {
  struct Case {
    const char* key;
    bool english;
    const char16_t* expected;
  };
  // BOTH has a different text in each table, so the answer shows which one was read; an empty key
  // comes back as an empty text.
  for (const Case& c : {Case{"BOTH", false, u"beide"}, Case{"BOTH", true, u"both"}, Case{"ENG", false, u"english only"},
                        Case{"ENG", true, u"english only"}, Case{"NONE", false, u"NONE"}, Case{"NONE", true, u"NONE"},
                        Case{"", false, u""}, Case{"", true, u""}}) {
    EXPECT_EQ(units(host.GetString(Rv::PureString(c.key), c.english)), c.expected) << c.key << " " << c.english;
  }
  EXPECT_EQ(units(host.GetEngString(Rv::PureString("BOTH"))), u"both");
}

TEST_F(Texts, UcsKeysAreLookedUpInTheirUtf8Form) {
  const char16_t key[] = u"GR\u00DC\u00DF";
  // Four UTF-16 units, while the stored key is six bytes: G, R and two bytes for each of the other
  // letters. The lookup succeeds only if the units are converted to UTF-8 and not narrowed one by
  // one.
  const Rv::PureUcs2 view(reinterpret_cast<const u16*>(key), 4);
  EXPECT_EQ(units(host.GetStringU16(view, false)), u"gruss");
  const char16_t eng[] = u"ENG";
  // This key is missing from the current language's table, so the UTF-16 lookup has to fall back
  // to English too.
  EXPECT_EQ(units(host.GetStringU16(Rv::PureUcs2(reinterpret_cast<const u16*>(eng), 3), false)), u"english only");
}

TEST_F(Texts, TheAnswersOfTheGame) {
  EXPECT_TRUE(host.IsFreeViewEnabled());
  // Outside a table every lookup is its key.
  tableStringTable.initialize();
  tableStringTable_eng.initialize();
  EXPECT_EQ(units(host.GetString(Rv::PureString("BOTH"), false)), u"BOTH");
}

// Runs through all four pairings of the table's switch and the game's language. Both keys have a
// different text in each string table, so every answer shows which one it came from; only the
// table's switch together with "ger" gives the German one.
TEST_F(Texts, TableTextsAreLocalisedOnlyWhenTheTableAndTheGameBothLocalise) {
  tabletest::TableRig rig;
  VTTable& table = *rig.table;
  tableStringTable.addData(Rv::PureString("Million_s"), ucs2("Millionen"));
  tableStringTable_eng.addData(Rv::PureString("Million_s"), ucs2("millions"));
  tableStringTable.addData(Rv::PureString("LANG_LANG"), ucs2("lang_GER"));
  tableStringTable_eng.addData(Rv::PureString("LANG_LANG"), ucs2("lang_ENG"));
  // A copy of the characters, not a view, because the loop replaces the applet's language before
  // this one is put back.
  const std::string saved(gApplet.language().data(), size_t(gApplet.language().length()));
  auto text = [](const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); };
  struct Case {
    bool tableLocalises;
    const char* language;
    bool localised;
  };
  for (const Case& c : {Case{true, "ger", true}, Case{false, "ger", false}, Case{true, "jpn", false},
                        Case{false, "jpn", false}}) {
    table.SetLocalize(c.tableLocalises);
    gApplet.setLanguage(Rv::PureString(c.language));
    // Checks the game's half of the condition by itself: it is on for "ger" and off for "jpn",
    // whatever the table's switch says.
    ASSERT_EQ(VTInterface::m_Instance->IsLocalizationEnabled(), std::string(c.language) == "ger");
    // 3000000 is written as 3 and the text of Million_s, so only the word depends on the language.
    EXPECT_EQ(units(Point2Str(&table, 3000000, true)), c.localised ? u"3 Millionen" : u"3 millions")
        << c.tableLocalises << " " << c.language;
    EXPECT_EQ(text(DotMatrixTableServices::GetDMLanguage(table)), c.localised ? "lang_GER" : "lang_ENG")
        << c.tableLocalises << " " << c.language;
    // The player's language, whatever the switches.
    EXPECT_EQ(text(table.GetLanguage()), "lang_GER");
  }
  gApplet.setLanguage(Rv::PureString(saved.data(), s32(saved.size())));
}

}  // namespace
