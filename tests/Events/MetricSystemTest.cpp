// Usage metrics: listeners read from the metric configuration turn the
// events they listen to into analytics records (the platform client's
// recent events), with values formatted by type and format.
#include "Events/AppleKorvelEvent.h"
#include "Events/MetricSystem.h"
#include "Events/TableEvents.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "platform/Analytics.h"

#include "rv/SimpleMemoryFileSystem.h"
#include "support/Command.h"
#include "support/GuiParamHolderDouble.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// An event of every value kind the listeners read.
class cMetricTestEvent {
 public:
  GUI_FAMILY_ROOT_CLASS(cMetricTestEvent, tEventEmitterRTIClass)
  virtual void Trigger() { tEventEmitterRTIClass::Emit(this, GetClass()); }
  virtual ~cMetricTestEvent() = default;
  s32 GetCount() { return count; }
  s64 GetWide() { return wide; }
  bool GetFlag() { return flag; }
  f32 GetRatio() { return ratio; }
  Rv::String GetKey() { return key; }
  Rv::PureUcs2 GetWideText() { return Rv::PureUcs2(reinterpret_cast<const u16*>(wideText.data()), s32(wideText.size())); }

  s32 count = 0;
  s64 wide = 0;
  bool flag = false;
  f32 ratio = 0.0f;
  Rv::String key;
  std::u16string wideText;
};

GUI_REGISTER(cMetricTestEvent, "cMetricTestEvent") {
  r.Function("Count", &Self::GetCount);
  r.Function("Wide", &Self::GetWide);
  r.Function("Flag", &Self::GetFlag);
  r.Function("Ratio", &Self::GetRatio);
  r.Function("Key", &Self::GetKey);
  r.Function("WideText", &Self::GetWideText);
}

namespace {

using Params = Rv::Platform::Analytics::Params;

// The configuration as a plain file (the game's is a package member).
constexpr const char* kPath = "metric_events.cfg";

struct TableSource : cPinballTableEventSource {
  s32 GameType() override { return gameType; }
  Rv::PureUcs2 TableName() override { return Rv::PureUcs2(reinterpret_cast<const u16*>(u"Demo"), 4); }
  bool GameEnded() override { return false; }
  s32 gameType = 0;
};

class MetricSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cClassRTIRegistry::GetInstance().Initialize();
    Rv::Platform::Analytics::instance().reset();
    auto* holder = new rvtest::GuiParamHolderDouble();
    holder->texts["SCREEN_BOOK"] = u"The Book";
    GUI::gGUI.Initialize(holder);
  }
  void TearDown() override {
    metrics.Clear();
    cPinballTableEventSource::Set(nullptr);
    GUI::gGUI.Shutdown();
    Rv::Platform::Analytics::instance().reset();
  }
  // The configuration's listeners, through the game's loader.
  void load(const std::string& text) {
    // The file system serves the bytes where they are.
    const std::string& kept = texts.emplace_back(text);
    files.addFile(Rv::PureString(kPath), kept.data(), s32(kept.size()));
    metrics.Init(&files, Rv::PureString(kPath));
  }
  static const std::deque<Rv::Platform::Analytics::Event>& sent() {
    return Rv::Platform::Analytics::instance().recent();
  }

  std::deque<std::string> texts;
  Rv::SimpleMemoryFileSystem files;
  MetricSystem metrics;
};

// One listener of cMetricTestEvent with the given parameter blocks.
std::string listener(const std::string& params, const std::string& name = "Test", bool concat = false) {
  static int n = 0;
  return "L" + std::to_string(++n) + " = { Class = \"cMetricEventListener\" Event = \"cMetricTestEvent\" EventName = \"" + name +
         "\" ConcatFirstParam = " + (concat ? "1" : "0") + " ParamList = { " + params + " } }\n";
}

TEST_F(MetricSystemTest, ValuesByTypeAndFormat) {
  const std::u16string longText(300, u'\u00e9');  // 2 bytes each in UTF-8
  struct Case {
    const char* what;
    std::string params;
    std::function<void(cMetricTestEvent&)> set;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"power-of-two range", "V = { Property = Count Type = 1 Format = 1 Low = 0 High = 100 }",
       [](cMetricTestEvent& e) { e.count = 300; }, "200 - 400"},
      {"linear range", "V = { Property = Count Type = 1 Format = 2 Low = 0 High = 100 }",
       [](cMetricTestEvent& e) { e.count = 300; }, "200 - 300"},
      {"power-of-two, low value", "V = { Property = Count Type = 1 Format = 1 Low = 0 High = 100 }",
       [](cMetricTestEvent& e) { e.count = 50; }, "0 - 100"},
      {"linear, low value", "V = { Property = Count Type = 1 Format = 2 Low = 0 High = 100 }",
       [](cMetricTestEvent& e) { e.count = 50; }, "0 - 100"},
      {"linear, on a bucket's top", "V = { Property = Count Type = 1 Format = 2 Low = 0 High = 100 }",
       [](cMetricTestEvent& e) { e.count = 200; }, "100 - 200"},
      {"64-bit decimal", "V = { Property = Wide Type = 2 Format = 0 }",
       [](cMetricTestEvent& e) { e.wide = -12345678901; }, "-12345678901"},
      {"64-bit range near the top", "V = { Property = Wide Type = 2 Format = 1 Low = 0 High = 1 }",
       [](cMetricTestEvent& e) { e.wide = 0x7FFFFFFFFFFFFFFF; }, "4611686018427387904 - 9223372036854775807"},
      {"no bucket size", "V = { Property = Count Type = 1 Format = 1 Low = 0 High = 0 }",
       [](cMetricTestEvent& e) { e.count = 7; }, "7"},
      {"bool", "V = { Property = Flag Type = 0 Format = 0 }", [](cMetricTestEvent& e) { e.flag = true; }, "TRUE"},
      {"bool false", "V = { Property = Flag Type = 0 Format = 0 }", [](cMetricTestEvent&) {}, "FALSE"},
      {"float", "V = { Property = Ratio Type = 3 Format = 0 }", [](cMetricTestEvent& e) { e.ratio = 0.5f; }, "0.500000"},
      {"text", "V = { Property = Key Type = 4 Format = 3 }", [](cMetricTestEvent& e) { e.key = "Book"; }, "Book"},
      {"localised text", "V = { Property = Key Type = 4 Format = 4 }",
       [](cMetricTestEvent& e) { e.key = "SCREEN_BOOK"; }, "The Book"},
      {"UCS-2 text cut to 64 bytes", "V = { Property = WideText Type = 5 Format = 3 }",
       [&](cMetricTestEvent& e) { e.wideText = longText; }, std::string(32, ' ')},
      {"type and format that do not go together", "V = { Property = Flag Type = 0 Format = 3 }",
       [](cMetricTestEvent& e) { e.flag = true; }, ""},
      {"no such property", "V = { Property = Nothing Type = 1 Format = 0 }", [](cMetricTestEvent&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    metrics.Clear();
    Rv::Platform::Analytics::instance().reset();
    load(listener(c.params));
    ASSERT_EQ(metrics.GetListenerCount(), 1);
    cMetricTestEvent event;
    c.set(event);
    event.Trigger();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].name, "Test");
    ASSERT_EQ(sent()[0].params.size(), 1u);
    EXPECT_EQ(sent()[0].params[0].first, "V");
    if (c.expected == std::string(32, ' ')) {
      // 32 whole two-byte sequences of the 300 characters.
      std::string e;
      for (int i = 0; i < 32; ++i) e += "\xc3\xa9";
      EXPECT_EQ(sent()[0].params[0].second, e);
    } else {
      EXPECT_EQ(sent()[0].params[0].second, c.expected);
    }
  }
}

TEST_F(MetricSystemTest, ATypeOrFormatOutOfRangeGivesNoValueAndOneError) {
  // 257 and 259 are not read as 1 and 3 (their low bytes).
  for (const char* params : {"V = { Property = Count Type = 257 Format = 0 }",
                             "V = { Property = Count Type = 1 Format = 256 }",
                             "V = { Property = Count Type = -1 Format = 0 }"}) {
    SCOPED_TRACE(params);
    metrics.Clear();
    Rv::Platform::Analytics::instance().reset();
    rvtest::LogCapture logs(GUI::log_gui);
    load(listener(params));
    ASSERT_EQ(metrics.GetListenerCount(), 1);
    int errors = 0;
    for (const std::string& m : logs.messages) errors += m.find("outside") != std::string::npos;
    EXPECT_EQ(errors, 1);
    cMetricTestEvent event;
    event.count = 7;
    event.Trigger();
    ASSERT_EQ(sent().size(), 1u);
    ASSERT_EQ(sent()[0].params.size(), 1u);
    EXPECT_EQ(sent()[0].params[0].second, "");
  }
}

TEST_F(MetricSystemTest, NamesParameterCountsAndListenersThatNeverFire) {
  // The first parameter's value fills the name and is not sent.
  load(listener("V = { Property = Count Type = 1 Format = 0 }", "Level %n reached", true) +
       listener("A = { Property = Count Type = 1 Format = 0 } B = 5 C = { Property = Flag Type = 0 Format = 0 }"
                " D = { Property = Count Type = 1 Format = 0 } E = { Property = Count Type = 1 Format = 0 }"
                " F = { Property = Count Type = 1 Format = 0 } G = { Property = Count Type = 1 Format = 0 }"
                " H = { Property = Count Type = 1 Format = 0 }",
                "Seven") +
       "N = { Class = \"cMetricEventListener\" Event = \"cNoSuchEvent\" EventName = \"Never\" }\n" +
       "E = { Class = \"cMetricEventListener\" Event = \"cMetricTestEvent\" EventName = \"Bare\""
       " ConcatFirstParam = 1 }\n");
  ASSERT_EQ(metrics.GetListenerCount(), 4);
  EXPECT_EQ(metrics.GetListener(1)->GetParams().count(), 7) << "the plain value B is skipped";
  EXPECT_EQ(metrics.GetListener(2)->GetEventClass(), nullptr);
  cMetricTestEvent event;
  event.count = 3;
  event.Trigger();
  ASSERT_EQ(sent().size(), 3u);
  EXPECT_EQ(sent()[0].name, "Level 3 reached");
  EXPECT_TRUE(sent()[0].params.empty());
  EXPECT_EQ(sent()[1].name, "Seven");
  ASSERT_EQ(sent()[1].params.size(), 6u) << "the seventh parameter is dropped";
  EXPECT_EQ(sent()[1].params[1], (std::pair<std::string, std::string>{"C", "FALSE"}));
  EXPECT_EQ(sent()[1].params[5].first, "G");
  // Concatenation without parameters: an empty value, nothing read past the list.
  EXPECT_EQ(sent()[2].name, "Bare");
  EXPECT_TRUE(sent()[2].params.empty());
}

TEST_F(MetricSystemTest, TableEventsDispatchByGameType) {
  load("S = { Class = \"cMetricEventListener\" Event = \"cPinballSingleGameSessionStartEvent\""
       " EventName = \"Session start\" ParamList = { Table = { Property = TableName Type = 5 Format = 3 }"
       " Ended = { Property = GameEnded Type = 0 Format = 0 } } }\n"
       "H = { Class = \"cMetricEventListener\" Event = \"cPinballLocalHSGameSessionStartEvent\""
       " EventName = \"Hot-seat start\" ParamList = { Type = { Property = GameType Type = 1 Format = 0 } } }\n"
       "G = { Class = \"cMetricEventListener\" Event = \"cPinballSingleGameEndEvent\" EventName = \"Game end\""
       " ParamList = { Score = { Property = Score Type = 2 Format = 1 Low = 0 High = 1000 } } }\n");
  ASSERT_EQ(metrics.GetListenerCount(), 3);
  // Without a table nothing is raised.
  cPinballStartSessionEvent().Trigger();
  EXPECT_TRUE(sent().empty());
  TableSource source;
  cPinballTableEventSource::Set(&source);
  const std::vector<std::pair<s32, std::string>> types = {{0, "Session start"}, {1, ""}, {2, "Hot-seat start"},
                                                          {4, "Hot-seat start"}, {5, ""}};
  for (const auto& [type, name] : types) {
    SCOPED_TRACE(type);
    Rv::Platform::Analytics::instance().reset();
    source.gameType = type;
    cPinballStartSessionEvent().Trigger();
    ASSERT_EQ(sent().size(), name.empty() ? 0u : 1u);
    if (!name.empty()) EXPECT_EQ(sent()[0].name, name);
  }
  Rv::Platform::Analytics::instance().reset();
  source.gameType = 0;
  cPinballStartSessionEvent().Trigger();
  cPinballSingleGameEndEvent(5000, 60, 83).Trigger();
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent()[0].params, (Params{{"Table", "Demo"}, {"Ended", "FALSE"}}));
  EXPECT_EQ(sent()[1].params, (Params{{"Score", "4000 - 8000"}}));
}

TEST_F(MetricSystemTest, NoFileOrAListenerGoneSendsNothing) {
  metrics.Init(&files, Rv::PureString(kPath));
  EXPECT_EQ(metrics.GetListenerCount(), 0);
  cPinballSingleGameEndEvent(1, 1, 1).Trigger();
  load(listener("V = { Property = Count Type = 1 Format = 0 }"));
  metrics.Clear();
  cMetricTestEvent().Trigger();
  EXPECT_TRUE(sent().empty());
  // The table host's own calls are taken and not used.
  const Rv::PureString k("k");
  const Rv::FormatParameter key(k);
  metrics.AddMetricEvent(Rv::PureString("Anything"), &key, &key);
  EXPECT_TRUE(sent().empty());
}

TEST_F(MetricSystemTest, TheShippedListenersAllListenAndReadTheirProperties) {
  load(rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/game_cfg/metric_events.cfg"));
  ASSERT_EQ(metrics.GetListenerCount(), 11);
  for (s32 i = 0; i < metrics.GetListenerCount(); ++i) {
    const cMetricEventListener& l = *metrics.GetListener(i);
    SCOPED_TRACE(std::string(l.GetEventName().data(), size_t(l.GetEventName().length())));
    EXPECT_NE(l.GetEventClass(), nullptr);
    for (s32 p = 0; p < l.GetParams().count(); ++p) EXPECT_NE(l.GetParams()[p].m_Property, nullptr);
  }
  TableSource source;
  cPinballTableEventSource::Set(&source);
  cPinballSingleGameEndEvent(123456, 95, 1300).Trigger();
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].name, "Demo SinglePlay GameEnd");
  EXPECT_EQ(sent()[0].params,
            (Params{{"Score", "100000 - 200000"}, {"Time", "80 - 160"}, {"ScoreSpeed", "1280 - 2560"}}));
  // The screens entered: each event class by its own listener, the name in
  // the record's.
  cPinballOnEnterScreenEvent(Rv::PureString("PauseScreen")).Trigger();
  cPinballOnEnterScreenWithParamEvent(Rv::PureString("BookScreen"), Rv::PureString("CREDITS")).Trigger();
  ASSERT_EQ(sent().size(), 3u);
  EXPECT_EQ(sent()[1].name, "Screen PauseScreen");
  EXPECT_EQ(sent()[1].params, Params{});
  EXPECT_EQ(sent()[2].name, "Screen BookScreen");
  EXPECT_EQ(sent()[2].params, (Params{{"Page", "CREDITS"}}));
}

TEST(AppleKorvelEvent, NameAndParametersAreCutAtTheirSlots) {
  Rv::Platform::Analytics::instance().reset();
  const std::string name(70, 'n');
  AppleKorvelEvent event(Rv::PureString(name.c_str()));
  EXPECT_EQ(event.GetName().length(), 64);
  const std::string value(130, 'v');
  for (int i = 0; i < 7; ++i) event.AddParam(Rv::PureString("p"), Rv::PureString(value.c_str()));
  EXPECT_EQ(event.GetParamCount(), 6);
  EXPECT_EQ(event.GetParam(0).m_Value.length(), 128);
  event.AddParam(Rv::PureString("late"), s32(1));
  event.Send();
  ASSERT_EQ(Rv::Platform::Analytics::instance().recent().size(), 1u);
  EXPECT_EQ(Rv::Platform::Analytics::instance().recent()[0].params.size(), 6u);
  // A cut never splits a UTF-8 sequence.
  EXPECT_EQ(CutUtf8(Rv::PureString("ab\xc3\xa9"), 3).length(), 2);
  Rv::Platform::Analytics::instance().reset();
}

}  // namespace
