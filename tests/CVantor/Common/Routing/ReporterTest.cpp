// Reporters funnel whatever reaches their "report" into their box's one
// signal, "Report", unchanged and in order; a reporter without a box of its
// own variant drops its reports.
#include "Routing/Reporter.h"
#include "Routing/RoutingLog.h"
#include "support/LogCapture.h"
#include "support/LogicFixture.h"

#include "TypedValues.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using routingtest::propertyText;
using routingtest::str;
using routingtest::Variant;
using routingtest::variants;

TEST(Reporter, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  for (const Variant& v : variants()) {
    SCOPED_TRACE(v.word);
    const std::string box = std::string("ReportBox") + v.word;
    const VTTargetDesc* boxDesc = VTTarget::FindDesc(box.c_str());
    ASSERT_NE(boxDesc, nullptr);
    EXPECT_TRUE(boxDesc->properties.isEmpty());
    EXPECT_TRUE(boxDesc->slots.isEmpty());
    ASSERT_EQ(boxDesc->signals.count(), 1);
    EXPECT_EQ(str(boxDesc->signals[0].name), "Report");
    EXPECT_EQ(str(boxDesc->signals[0].valueType), v.valueType);

    const VTTargetDesc* reporter = VTTarget::FindDesc((std::string("Reporter") + v.word).c_str());
    ASSERT_NE(reporter, nullptr);
    EXPECT_TRUE(reporter->signals.isEmpty());
    ASSERT_EQ(reporter->slots.count(), 1);
    EXPECT_EQ(str(reporter->slots[0].name), "report");
    EXPECT_EQ(str(reporter->slots[0].valueType), v.valueType);
    ASSERT_EQ(reporter->properties.count(), 1);
    const VTPropertyDesc& p = reporter->properties[0];
    EXPECT_EQ(str(p.name), "ReportBox");
    EXPECT_EQ(str(p.signature), box);
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(str(p.provider->GetDefinition(0)), "ObjectSelector(" + box + ",True)");
  }
  EXPECT_EQ(ReportBoxVOID::SignalReportIndex(), 0u);
  EXPECT_EQ(ReportBoxSTRING::SignalReportIndex(), 0u);
}

// Reporters a and b of box x, reporter c of box y, box z that no reporter
// names, box w whose "Report" is connected to nothing.
TEST(Reporter, ReportsLeaveOnTheBoxInOrder) {
  for (const Variant& v : variants()) {
    SCOPED_TRACE(v.word);
    const std::string box = std::string("ReportBox") + v.word;
    rvtest::LogicFixture t({box, std::string("Reporter") + v.word},
                           {"x = obj(0, \"X\")", "y = obj(0, \"Y\")", "z = obj(0, \"Z\")", "w = obj(0, \"W\")",
                            "a = obj(1, \"A\")", "a.ReportBox = x", "b = obj(1, \"B\")", "b.ReportBox = x",
                            "c = obj(1, \"C\")", "c.ReportBox = y", "d = obj(1, \"D\")", "d.ReportBox = w"});
    ASSERT_TRUE(t.ok());
    for (const char* id : {"x", "y", "z"}) t.watch(id);

    v.send(t, "a", "report", 0);
    v.send(t, "b", "report", 1);
    EXPECT_EQ(t.take(), (std::vector<std::string>{"x.Report" + v.recorded[0], "x.Report" + v.recorded[1]}));

    for (int k : {1, 0, 1}) v.send(t, "c", "report", k);
    EXPECT_EQ(t.take(), (std::vector<std::string>{"y.Report" + v.recorded[1], "y.Report" + v.recorded[0],
                                                  "y.Report" + v.recorded[1]}));

    // Into an unconnected "Report": nothing happens.
    v.send(t, "d", "report", 0);
    EXPECT_TRUE(t.take().empty());

    EXPECT_EQ(propertyText(t.obj("a"), "ReportBox"), "X");
    EXPECT_EQ(propertyText(t.obj("d"), "ReportBox"), "W");
  }
}

// The report reaches the slot behind the box before "report" returns, and
// a listener that reports again is served at once, within the first report.
TEST(Reporter, ReportRunsTheChainBehindTheBoxFirst) {
  rvtest::LogicFixture t({"ReportBoxINT", "ReporterINT"},
                         {"x = obj(0, \"X\")", "a = obj(1, \"A\")", "a.ReportBox = x"});
  ASSERT_TRUE(t.ok());
  t.watch("x");
  bool again = true;
  t.recorder().onEvent = [&](const std::string&) {
    if (!again) return;
    again = false;
    t.call<s64>("a", "report", 2);
    t.recorder().Log().push_back("inner done");
  };
  t.call<s64>("a", "report", 1);
  t.recorder().Log().push_back("outer done");
  EXPECT_EQ(t.take(), (std::vector<std::string>{"x.Report(1)", "x.Report(2)", "inner done", "outer done"}));
}

// A reporter whose "ReportBox" is empty ("None", never set, an unknown id)
// or names an object of another class or variant: the reference is empty,
// its reports are dropped, and it says so once.
TEST(Reporter, ReportsWithoutABoxOfItsVariantAreDropped) {
  rvtest::LogCapture log(log_routing);
  rvtest::LogicFixture t({"ReportBoxINT", "ReporterINT", "ReportBoxFLOAT", "ReporterFLOAT"},
                         {"xi = obj(0, \"XI\")", "xf = obj(2, \"XF\")",
                          "none = obj(1, \"None1\")", "none.ReportBox = None",
                          "unset = obj(1, \"Unset\")",
                          "unknown = obj(1, \"Unknown\")", "unknown.ReportBox = nosuchbox",
                          "float = obj(1, \"Float\")", "float.ReportBox = xf",
                          "reporter = obj(1, \"Reporter\")", "reporter.ReportBox = unset",
                          "frep = obj(3, \"FRep\")", "frep.ReportBox = xi"});
  ASSERT_TRUE(t.ok());
  t.watch("xi");
  t.watch("xf");
  for (const char* id : {"none", "unset", "unknown", "float", "reporter"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(t.as<ReporterINT>(id)->GetReportBox()[0], nullptr);
    EXPECT_EQ(propertyText(t.obj(id), "ReportBox"), "None");
    t.call<s64>(id, "report", 3);
    t.call<s64>(id, "report", 4);
  }
  EXPECT_EQ(*t.as<ReporterFLOAT>("frep")->GetReportBox(), nullptr);
  t.call<f32>("frep", "report", 1.0f);
  EXPECT_TRUE(t.take().empty());
  // One line per reporter, however often it reported.
  EXPECT_EQ(log.messages.size(), 6u);
  for (const std::string& m : log.messages) EXPECT_NE(m.find("no report box"), std::string::npos) << m;
}

}  // namespace
