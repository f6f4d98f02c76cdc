// The interpolation metrics against a float32 reference of their
// definitions (metric_reference.py, run here with the system's numpy):
// every case the script prints is run on an instance made from the list's
// prototype (or on the uninitialized prototype itself). Then the counted
// instances: creation, VTPtr<Metric> holding and release, and the
// prototypes that no release frees.
#include "Values/Metric.h"
#include "Values/MetricList.h"

#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/LifetimeCounter.h"

#include "Engine/VTPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

f32 number(const std::string& word) { return static_cast<f32>(std::strtod(word.c_str(), nullptr)); }

bool same(f32 a, f32 b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

s32 kindOf(const std::string& label) {
  return VTMetricPVP::FindLabel(Rv::PureString(label.data(), static_cast<s32>(label.size())));
}

TEST(Metrics, MatchTheFloat32Reference) {
  const std::string script = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/tests/CVantor/Common/Values/metric_reference.py");
  ASSERT_FALSE(script.empty());
  std::istringstream lines(rvtest::runSystemPython(script));
  std::string line;
  int cases = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::istringstream words(line);
    std::string label, how, low, high, op;
    words >> label >> how >> low >> high >> op;
    std::vector<std::string> args;
    std::string word;
    while (words >> word && word != "=") args.push_back(word);
    std::string expected;
    words >> expected;
    const s32 kind = kindOf(label);
    ASSERT_GE(kind, 0);
    Metric* prototype = MetricList::GetValue(static_cast<u32>(kind));
    VTPtr<Metric> instance;
    if (how == "init") instance.Set(prototype->CreateInstance(number(low), number(high)));
    const Metric& m = how == "init" ? *instance : *prototype;
    if (op == "Normalize") {
      ASSERT_EQ(args.size(), 1u);
      const f32 got = m.Normalize(number(args[0]));
      EXPECT_TRUE(same(got, number(expected))) << got;
    } else if (op == "Distance") {
      ASSERT_EQ(args.size(), 2u);
      const f32 got = m.Distance(number(args[0]), number(args[1]));
      EXPECT_TRUE(same(got, number(expected))) << got;
    } else {
      ASSERT_EQ(op, "Near");
      ASSERT_EQ(args.size(), 3u);
      EXPECT_EQ(m.Near(number(args[0]), number(args[1]), number(args[2])), expected == "1");
    }
    ++cases;
  }
  EXPECT_GE(cases, 90);
}

TEST(Metrics, InstancesAreFreshObjectsOfTheirKind) {
  for (u32 i = 0; i < MetricList::N; ++i) {
    SCOPED_TRACE(i);
    Metric* prototype = MetricList::GetValue(i);
    Metric* made = prototype->CreateInstance(-2.0f, 6.0f);
    EXPECT_NE(made, prototype);
    EXPECT_EQ(typeid(*made), typeid(*prototype));
    EXPECT_EQ(made->GetReferenceCount(), 0);
    VTPtr<Metric> held(made);
    EXPECT_EQ(made->GetReferenceCount(), 1);
    if (auto* circle = dynamic_cast<CircularMetric*>(made)) {
      // The circle keeps origin and span; min and max stay 0.
      EXPECT_EQ(circle->GetOrigin(), -2.0f);
      EXPECT_EQ(circle->GetPeriod(), 8.0f);
      EXPECT_EQ(made->GetMin(), 0.0f);
      EXPECT_EQ(made->GetMax(), 0.0f);
    } else {
      EXPECT_EQ(made->GetMin(), -2.0f);
      EXPECT_EQ(made->GetMax(), 6.0f);
    }
    // Create makes a blank object; the prototype stays blank.
    VTPtr<Metric> blank(prototype->Create(1.0f, 2.0f));
    EXPECT_EQ(blank->GetMin(), 0.0f);
    EXPECT_EQ(blank->GetMax(), 0.0f);
    EXPECT_EQ(prototype->GetMin(), 0.0f);
    EXPECT_EQ(prototype->GetMax(), 0.0f);
  }
}

// A metric whose destruction the lifetime counter sees.
class CountedMetric : public LinearMetric {
 public:
  Metric* Create(f32, f32) override { return new CountedMetric(); }

 private:
  rvtest::Counted m_counted;
};

TEST(Metrics, CountedHolders) {
  rvtest::CountedScope scope;
  CountedMetric kind;
  VTPtr<Metric> first(kind.CreateInstance(0.0f, 1.0f));
  Metric* instance = first.Get();
  EXPECT_EQ(rvtest::Counted::alive(), 2);
  EXPECT_EQ(instance->GetReferenceCount(), 1);
  // Setting the held instance again changes nothing.
  first.Set(instance);
  EXPECT_EQ(instance->GetReferenceCount(), 1);
  {
    VTPtr<Metric> second(instance);
    EXPECT_EQ(instance->GetReferenceCount(), 2);
  }
  EXPECT_EQ(instance->GetReferenceCount(), 1);
  EXPECT_EQ(rvtest::Counted::alive(), 2);
  // Replacing the last holder's instance destroys it.
  first.Set(kind.CreateInstance(0.0f, 2.0f));
  EXPECT_EQ(rvtest::Counted::destroyed, 1);
  EXPECT_EQ(first->GetMax(), 2.0f);
  first.Set(nullptr);
  EXPECT_EQ(rvtest::Counted::destroyed, 2);
  EXPECT_EQ(rvtest::Counted::alive(), 1);  // the kind itself
}

TEST(Metrics, PrototypesSurviveEveryRelease) {
  for (u32 i = 0; i < MetricList::N; ++i) {
    Metric* prototype = MetricList::GetValue(i);
    const s32 count = prototype->GetReferenceCount();
    for (int round = 0; round < 3; ++round) {
      VTPtr<Metric> held(prototype);
      VTPtr<Metric> copy = held;
      held.Set(nullptr);
    }
    // Still the same living object (the sanitizer reports a use after
    // free), and still blank.
    EXPECT_EQ(MetricList::GetValue(i), prototype);
    EXPECT_EQ(prototype->GetReferenceCount(), count);
    EXPECT_EQ(prototype->Normalize(0.0f), 0.0f);
  }
}

TEST(Metrics, MeasuringAllocatesNothing) {
  std::vector<VTPtr<Metric>> instances;
  for (u32 i = 0; i < MetricList::N; ++i) instances.emplace_back(MetricList::GetValue(i)->CreateInstance(0.0f, 360.0f));
  rvtest::AllocationCounter counter;
  f32 sum = 0.0f;
  for (const VTPtr<Metric>& m : instances) {
    for (f32 x = -720.0f; x < 720.0f; x += 7.5f) {
      sum += m->Normalize(x) + m->Distance(x, 10.0f) + (m->Near(x, 350.0f, 0.5f) ? 1.0f : 0.0f);
    }
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
