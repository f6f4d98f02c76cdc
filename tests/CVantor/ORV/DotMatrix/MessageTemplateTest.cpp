// Message templates: the timer each message gets, the prepared and filled
// texts, the language font, preparing again after a switch change, the
// scrolled template's speed, and the placement labels.
#include "DotMatrix/MessageBase.h"
#include "DotMatrix/MessageTimers.h"
#include "DotMatrix/Msg.h"

#include "support/DotMatrixDoubles.h"
#include "support/HostStubs.h"
#include "support/TableDoubles.h"

#include "Engine/VTInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using rvtest::DisplayTable;

namespace {

// Widens each char to one 16-bit unit without decoding UTF-8, so test strings have to stay ASCII.
VTUcs2 ucs2(const std::string& s) {
  VTUcs2 out;
  std::vector<u16> units(s.begin(), s.end());
  out.Set(units.data(), static_cast<u32>(units.size()));
  return out;
}

// Narrows each unit back to a char for readable comparisons. It reverses ucs2 for ASCII only.
std::string text(const VTUcs2& t) {
  std::string s;
  for (u32 i = 0; i < t.GetLength(); ++i) s += static_cast<char>(t.GetText()[i]);
  return s;
}

// A host whose lookup flag asks for the English text. The display language
// follows the table's localisation switch: lang_FR while it is on.
class TextHost : public VTInterface {
 public:
  // The language key is answered before the text tables are searched. A key with no entry comes
  // back as its own text, which is why a template with the message "BONUS" shows BONUS without any
  // set-up.
  VTUcs2 GetString(const Rv::PureString& key, bool english) override {
    const std::string k(key.data(), static_cast<std::size_t>(key.length()));
    if (k == "LANG_LANG") return ucs2(table && table->GetLocalize() ? "lang_FR" : language);
    const std::map<std::string, std::string>& texts = english ? englishTexts : localTexts;
    auto it = texts.find(k);
    if (it == texts.end()) return ucs2(k);
    return ucs2(it->second);
  }
  // Keeps duplicates and order, so a test can count one registration for each template.
  void RegisterString(const Rv::PureString& key) override { registered.emplace_back(key.data(), key.length()); }

  // Not owned. It stays null until the body of the Rig constructor runs, hence the check in
  // GetString.
  VTEngine* table = nullptr;
  std::string language = "lang_ENG";
  std::map<std::string, std::string> englishTexts, localTexts;
  std::vector<std::string> registered;
};

// Fonts F and G (4-dot blocks for the letters used), an animation A, a
// message clip K, clip numbers X, Y and the test's templates; the table's
// display localisation switch off.
struct Rig {
  // A test that needs its own texts passes a preset host. The rig keeps only a reference to it, so
  // the host must be declared before the rig and outlive it.
  explicit Rig(const std::string& lines, TextHost* preset = nullptr) : host(preset ? *preset : ownHost), scoped(&host) {
    // Set before the build, so that a language lookup made by a template already sees the table's
    // switch.
    host.table = &table;
    // The display localisation switch starts off.
    table.SetLocalize(false);
    // The position in this class list is the number used by obj: the tests' own lines write 1 for
    // a Message and 2 for a ScrolledMessage. Adding a class anywhere but at the end would shift
    // those numbers.
    ok = table.build({"Font", "Message", "ScrolledMessage", "DotmatrixAnimation", "DotmatrixMessageClip",
                      "IntNumber"},
                     "F = obj(0, \"F\")\nF.font_file = \"f.dmf\"\nG = obj(0, \"G\")\nG.font_file = \"g.dmf\"\n"
                     "A = obj(3, \"A\")\nK = obj(4, \"K\")\nX = obj(5, \"X\")\n"
                     "Y = obj(5, \"Y\")\n" +
                         lines);
    if (!ok) return;
    std::string sheet;
    for (const char* c : {"'A'", "'B'", "'L'", "'x'", "'3'", "32"}) {
      sheet += std::string("glyph ") + c + " advance 4\n" + "2222\n2222\n2222\n";
    }
    // Both fonts load the same sheet, so they differ only as objects. The font tests therefore
    // compare pointers.
    rvtest::loadFont(*table.as<VTFont>("F"), sheet);
    rvtest::loadFont(*table.as<VTFont>("G"), sheet);
  }
  MessageBase& templ(const std::string& id) { return *table.as<MessageBase>(id); }
  VTFont* font(const std::string& id) { return table.as<VTFont>(id); }
  // Asks the template for a message as the game code would and holds the result in a VTPtr. The
  // clip K is passed each time, the animation only on request, because its presence changes which
  // timer is chosen.
  VTPtr<MsgBase> make(const std::string& id, const std::string& data = "", bool withAnimation = false) {
    return VTPtr<MsgBase>(templ(id).GetMsg(withAnimation ? table.as<DotmatrixAnimation>("A") : nullptr,
                                           table.as<DotmatrixMessageClip>("K"), ucs2(data)));
  }

  // The order of these members matters. The host reference may bind to ownHost, and the table
  // comes last, so it is destroyed first, while the host and its scope still exist.
  TextHost ownHost;
  TextHost& host;
  rvtest::ScopedHostInterface scoped;
  DisplayTable table;
  bool ok = false;
};

TEST(MessageTemplate, TheTimerFollowsTimeAndTheAnimation) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  struct Case {
    f32 time;
    bool animation;
    const char* timerClass;
    f32 length;  // SimpleTimer only
  };
  // A negative time means as long as the animation plays, or 1 s when there is none. Zero never
  // runs out and a positive time is a length in seconds. NaN fails every ordered comparison yet
  // must land with the negative times: a chain that treated "positive" as its fallback would
  // create a timer of NaN length.
  const Case cases[] = {
      {-1.0f, true, "VideoTimer", 0}, {-1.0f, false, "SimpleTimer", 1.0f}, {0.0f, true, "EndlessTimer", 0},
      {0.0f, false, "EndlessTimer", 0}, {2.5f, true, "SimpleTimer", 2.5f}, {2.5f, false, "SimpleTimer", 2.5f},
      {nan, true, "VideoTimer", 0},   {nan, false, "SimpleTimer", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + (c.animation ? " with an animation" : " without"));
    Rig rig("Bonus = obj(1, \"Bonus\")\nBonus.font = F\nBonus.msg = \"BONUS\"\nBonus.ReplaceOnly = true\n");
    ASSERT_TRUE(rig.ok);
    static_cast<Message&>(rig.templ("Bonus")).Settime(c.time);
    // The clock moves to 7 only after the build, so a start time of 7 proves that the timer starts
    // when the message is made, not when the template is.
    rig.table.SetTime(7.0f);
    VTPtr<MsgBase> message = rig.make("Bonus", "", c.animation);
    ASSERT_TRUE(message);
    EXPECT_NE(dynamic_cast<Msg*>(message.Get()), nullptr);
    EXPECT_EQ(rvtest::toString(message->GetName()), "Bonus_msg");
    // The key is the bare template name, while the message and timer objects add a suffix to it.
    EXPECT_EQ(rvtest::toString(*message->GetKey()), "Bonus");
    EXPECT_TRUE(*message->GetReplaceOnly());
    EXPECT_EQ(*message->GetFont(), rig.font("F"));
    EXPECT_EQ(text(*message->GetTxt()), "BONUS");
    TimerBase* timer = message->GetTimer()->Get();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(rvtest::toString(timer->GetName()), "Bonus_timer");
    EXPECT_EQ(rvtest::toString(timer->GetDesc()->name), c.timerClass);
    // These two branches check what only one timer class has. They cannot hide a wrong class,
    // because the class name has been compared just above.
    if (auto* video = dynamic_cast<VideoTimer*>(timer)) EXPECT_EQ(*video->GetAnim(), rig.table.as<DotmatrixAnimation>("A"));
    if (auto* simple = dynamic_cast<SimpleTimer*>(timer)) {
      EXPECT_EQ(*simple->GetLength(), c.length);
      EXPECT_EQ(*simple->GetStart(), 7.0f);
    }
  }
}

TEST(MessageTemplate, PlacementLabelsReachTheMessageAsCodes) {
  struct Case {
    const char* horizontal;
    const char* vertical;
    const char* h;
    const char* v;
  };
  // Word labels shrink to their first letter, so "WideRight" becomes W. Labels with a dot position
  // pass unchanged, sign and leading zero included.
  const Case cases[] = {
      {"Center", "Center", "C", "C"}, {"WideRight", "Down", "W", "D"}, {"P05", "P-32", "P05", "P-32"},
      {"P127", "P31", "P127", "P31"}, {"Left", "Up", "L", "U"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal);
    Rig rig(std::string("M = obj(1, \"M\")\nM.font = F\nM.horizontal = \"") + c.horizontal + "\"\nM.vertical = \"" +
            c.vertical + "\"\n");
    ASSERT_TRUE(rig.ok);
    VTPtr<MsgBase> message = rig.make("M");
    ASSERT_TRUE(message);
    EXPECT_EQ(rvtest::toString(*message->GetHorizontal()), c.h);
    EXPECT_EQ(rvtest::toString(*message->GetVertical()), c.v);
    EXPECT_FALSE(*message->GetReplaceOnly());
  }
}

TEST(MessageTemplate, ThePlacementListsAndTheirProvider) {
  // The horizontal list holds 4 words and the 160 positions from -32 to 127. The vertical one
  // holds 3 words and the 64 positions from -32 to 31.
  EXPECT_EQ(HPosList::N, 164u);
  EXPECT_EQ(VPosList::N, 67u);
  // A horizontal position n sits at index n + 36: -32 is at 4, 5 at 41 and 127 at 163. The samples
  // around -10, -9, 0 and 10 cover the changes in label width and sign.
  const std::pair<u32, const char*> h[] = {{0, "Left"},  {3, "Center"}, {4, "P-32"}, {26, "P-10"}, {27, "P-9"},
                                           {36, "P00"},  {41, "P05"},   {46, "P10"}, {163, "P127"}};
  for (const auto& [i, label] : h) EXPECT_EQ(rvtest::toString(HPosList::GetLabel(i)), label) << i;
  EXPECT_EQ(rvtest::toString(VPosList::GetLabel(2)), "Center");
  EXPECT_EQ(rvtest::toString(VPosList::GetLabel(66)), "P31");
  // A byte past the end of a list reads as the invalid value.
  EXPECT_EQ(rvtest::toString(VTHPosPVP::ValueAt(164)), "");
  EXPECT_EQ(rvtest::toString(VTVPosPVP::ValueAt(67)), "");

  VTHPosPVP provider;
  EXPECT_EQ(rvtest::toString(provider.ParseValue(nullptr, Rv::PureString("Center"))), "Center");
  EXPECT_FALSE(provider.HasParseFailed());
  // Matching is case-sensitive. A failed parse returns the empty value, and the failure flag tells
  // it from a real result.
  EXPECT_EQ(rvtest::toString(provider.ParseValue(nullptr, Rv::PureString("center"))), "");
  EXPECT_TRUE(provider.HasParseFailed());
  const std::string message = rvtest::toString(provider.GetParseMessage());
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // end of the list is checked separately below.
  EXPECT_EQ(message.rfind("Invalid enum value : center\nEnum definition:\nStringListProvider([\"Left\", \"Right\", ", 0), 0u)
      << message;
  EXPECT_NE(message.find("\"P127\"])"), std::string::npos);
}

TEST(MessageTemplate, TheDataFillsThePreparedText) {
  struct Case {
    std::string localised;
    std::string data;
    std::string shown;
  };
  // Preparing turns each "$" into the placeholder "%n", as the scrolled template's reference text
  // shows. A "%n" already in the text must not be mistaken for one: "%n $" with the data 2 gives
  // "%n 2", not "2 2".
  const Case cases[] = {
      {"BALL $", "3", "BALL 3"},
      {"BALL", "3", "BALL"},           // no "$": the data is ignored
      {"100%", "3", "100%"},           // no "$": unchanged
      {"$%", "x", "x%"},               // a lone "%" stands for itself
      {"%%$", "1", "%1"},              // a pair gives one
      {"%n $", "2", "%n 2"},           // no parameter read from the text
      {"$ and $", "7", "7 and 7"},     // every "$" gets the data
      {"$", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.localised);
    TextHost host;
    // The switch is off in this rig, so the lookup asks for the English table.
    host.englishTexts["K"] = c.localised;
    Rig rig("M = obj(1, \"M\")\nM.font = F\nM.msg = \"K\"\n", &host);
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(text(rig.templ("M").GetMessageText(ucs2(c.data))), c.shown);
  }
}

TEST(MessageTemplate, TextsLongerThanTheBuffersAreCut) {
  TextHost host;
  host.englishTexts["LONG"] = std::string(1500, 'x');
  // The prepared text is short here, but two fills of 1500 letters ask for 3000 units. This
  // reaches the limit of the second buffer without touching that of the first.
  host.englishTexts["DATA"] = "$$";
  // The "$" is one character but its prepared form takes two, and after 1022 letters both no
  // longer fit. Cutting between them would leave a stray "%" in the text.
  host.englishTexts["EDGE"] = std::string(1022, 'x') + "$";
  Rig rig("M = obj(1, \"M\")\nM.font = F\nM.msg = \"LONG\"\nD = obj(1, \"D\")\nD.font = F\nD.msg = \"DATA\"\n"
          "E = obj(1, \"E\")\nE.font = F\nE.msg = \"EDGE\"\n",
          &host);
  ASSERT_TRUE(rig.ok);
  EXPECT_EQ(rig.templ("M").GetMessageText(VTUcs2()).GetLength(), MessageBase::kPreparedCapacity - 1);
  EXPECT_EQ(rig.templ("D").GetMessageText(ucs2(std::string(1500, 'y'))).GetLength(),
            MessageBase::kFormattedCapacity - 1);
  // The placeholder that no longer fits is left out whole.
  EXPECT_EQ(text(rig.templ("E").GetMessageText(ucs2("3"))), std::string(1022, 'x'));
}

TEST(MessageTemplate, TheLanguageFontOrTheBaseFont) {
  struct Case {
    const char* language;
    const char* frenchFont;  // "" leaves font_lang_FR empty
    const char* chosen;
  };
  // The French font needs both the exact code "lang_FR" and a font that is set. An empty font,
  // another language or a code without the prefix falls back to F.
  const Case cases[] = {{"lang_FR", "G", "G"}, {"lang_FR", "", "F"}, {"lang_GER", "G", "F"}, {"FR", "G", "F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.frenchFont);
    TextHost host;
    host.language = c.language;
    std::string lines = "M = obj(1, \"M\")\nM.font = F\nM.msg = \"K\"\n";
    if (*c.frenchFont) lines += std::string("M.font_lang_FR = ") + c.frenchFont + "\n";
    Rig rig(lines, &host);
    ASSERT_TRUE(rig.ok);
    VTPtr<MsgBase> message = rig.make("M");
    ASSERT_TRUE(message);
    EXPECT_EQ(*message->GetFont(), rig.font(c.chosen));
  }
}

TEST(MessageTemplate, ASwitchChangePreparesTheTextAgain) {
  TextHost host;
  host.englishTexts["K"] = "ENG";
  host.localTexts["K"] = "LOC";
  Rig rig("M = obj(1, \"M\")\nM.font = F\nM.font_lang_FR = G\nM.msg = \"K\"\n"
          "S = obj(2, \"S\")\nS.font = F\nS.font_lang_FR = G\nS.msg = \"K\"\n",
          &host);
  ASSERT_TRUE(rig.ok);
  // One entry for each of the two templates, although they share the key.
  EXPECT_EQ(host.registered, (std::vector<std::string>{"K", "K"}));
  VTPtr<MsgBase> before = rig.make("M");
  EXPECT_EQ(text(*before->GetTxt()), "ENG");
  EXPECT_EQ(*before->GetFont(), rig.font("F"));

  // This changes two answers of the host at once: the language becomes lang_FR and texts come from
  // localTexts.
  rig.table.SetLocalize(true);
  // The Message made with the switch change keeps the font chosen before;
  // its text and the next messages are the new ones.
  VTPtr<MsgBase> first = rig.make("M");
  EXPECT_EQ(text(*first->GetTxt()), "LOC");
  EXPECT_EQ(*first->GetFont(), rig.font("F"));
  EXPECT_EQ(*rig.make("M")->GetFont(), rig.font("G"));
  // A ScrolledMessage differs from a Message here: its first message after the change already
  // carries the new font.
  VTPtr<MsgBase> scrolled = rig.make("S");
  EXPECT_EQ(text(*scrolled->GetTxt()), "LOC");
  EXPECT_EQ(*scrolled->GetFont(), rig.font("G"));
}

TEST(ScrolledMessageTemplate, MakesAScrolledMessageOfItsSettings) {
  TextHost host;
  // X and Y go to two of the clip settings and the vertical one stays unset, so a mix-up between
  // the fields would show in the checks below.
  host.englishTexts["K"] = "BALL $";
  Rig rig("S = obj(2, \"S\")\nS.font = F\nS.msg = \"K\"\nS.speed = 3.0\nS.y_offset = 2\nS.clip_X = X\n"
          "S.clip_Height = Y\n",
          &host);
  ASSERT_TRUE(rig.ok);
  VTPtr<MsgBase> message = rig.make("S", "3", true);
  auto* scrolled = dynamic_cast<ScrolledMsg*>(message.Get());
  ASSERT_NE(scrolled, nullptr);
  EXPECT_EQ(rvtest::toString(scrolled->GetName()), "S_msg");
  EXPECT_EQ(rvtest::toString(*scrolled->GetKey()), "S");
  EXPECT_EQ(text(*scrolled->GetTxt()), "BALL 3");
  // The reference text is the one before the data fills it.
  EXPECT_EQ(text(*scrolled->GetEngMsg()), "BALL %n");
  EXPECT_EQ(*scrolled->GetSpeed(), 3.0f);
  EXPECT_EQ(scrolled->yOffset, 2);
  EXPECT_EQ(*scrolled->GetClip_X(), rig.table.as<IntNumber>("X"));
  EXPECT_EQ(*scrolled->GetClip_Y(), nullptr);
  EXPECT_EQ(*scrolled->GetClip_Height(), rig.table.as<IntNumber>("Y"));
  // An animation was passed to make, yet a scrolled message gets no timer.
  EXPECT_EQ(scrolled->GetTimer()->Get(), nullptr);
}

TEST(ScrolledMessageTemplate, SetSpeedHoldsUntilAResetALoadOrASwitchChange) {
  const char* restores[] = {"reset", "load", "switch"};
  for (const char* restore : restores) {
    SCOPED_TRACE(restore);
    Rig rig("S = obj(2, \"S\")\nS.font = F\nS.msg = \"K\"\nS.speed = 3.0\n");
    ASSERT_TRUE(rig.ok);
    auto& s = static_cast<ScrolledMessage&>(rig.templ("S"));
    s.OnsetSpeed(4);
    // Two messages are made because the new speed belongs to the template and must not be used up
    // by the first one.
    EXPECT_EQ(*static_cast<ScrolledMsg*>(rig.make("S").Get())->GetSpeed(), 4.0f);
    EXPECT_EQ(*static_cast<ScrolledMsg*>(rig.make("S").Get())->GetSpeed(), 4.0f);
    if (std::string(restore) == "reset") s.Reset();
    if (std::string(restore) == "load") s.PostLoad();
    if (std::string(restore) == "switch") rig.table.SetLocalize(true);
    // Each of the three events brings back the configured 3.0, so OnsetSpeed must not overwrite
    // that setting.
    EXPECT_EQ(*static_cast<ScrolledMsg*>(rig.make("S").Get())->GetSpeed(), 3.0f);
  }
}

}  // namespace
