// The value objects' enumerations as property types: the counter test
// (VTExpressionList), the float format (FloatFormatList) and the metric kind
// (MetricList), each through its enumeration provider: definition and
// signature texts, labels in and out, the error of an unknown label, the
// one-byte skeleton and saved forms and the comparison.
#include "Values/FloatFormatList.h"
#include "Values/MetricList.h"
#include "Values/VTExpressionList.h"

#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTStreamReader.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

template <class P, class T>
std::vector<u8> saved(P& provider, const T& value) {
  RCOReference<DataBuffer> buffer = DataBuffer::Create(16);
  DataBufferIOHandler out(buffer);
  provider.SaveValue(out, value, 16);
  return std::vector<u8>(out.GetData(), out.GetData() + out.GetPosition());
}

template <class P>
typename P::ValueType loaded(P& provider, std::vector<u8> bytes) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  typename P::ValueType value = provider.GetDefault();
  provider.LoadValue(nullptr, in, value, 16);
  return value;
}

template <class P>
typename P::ValueType streamed(P& provider, u8 byte) {
  Rv::MemoryInputStream in(&byte, 1);
  VTStreamReader reader(in);
  typename P::ValueType value = provider.GetDefault();
  provider.Parse(nullptr, reader, value);
  return value;
}

// The value a text parses to, through the untyped entry point the skeleton
// reader uses.
template <class P>
typename P::ValueType parsed(P& provider, const std::string& label) {
  const void* value = provider.Parse(nullptr, Rv::PureString(label.data(), static_cast<s32>(label.size())));
  return *static_cast<const typename P::ValueType*>(value);
}

template <class P>
std::string printed(P& provider, const typename P::ValueType& value) {
  const void* untyped = &value;
  return text(provider.ToString(nullptr, untyped));
}

struct Expected {
  std::string signature;
  std::string definition;
  std::vector<std::string> labels;
  std::string unknown;  // a text that is no label
};

// What every one of the three providers does over its labels.
template <class P>
void expectEnumeration(P& provider, const Expected& e) {
  using T = typename P::ValueType;
  EXPECT_EQ(text(provider.GetSignature()), e.signature);
  EXPECT_EQ(text(provider.GetDefinition(0)), e.definition);
  const T invalid = provider.GetInvalid();

  std::vector<T> values;
  for (std::size_t i = 0; i < e.labels.size(); ++i) {
    SCOPED_TRACE(e.labels[i]);
    const T value = parsed(provider, e.labels[i]);
    EXPECT_FALSE(provider.HasParseFailed());
    EXPECT_EQ(provider.GetParseMessage().length(), 0);
    EXPECT_EQ(P::IndexOf(value), static_cast<s32>(i));
    EXPECT_EQ(printed(provider, value), "\"" + e.labels[i] + "\"");
    EXPECT_EQ(saved(provider, value), (std::vector<u8>{static_cast<u8>(i)}));
    EXPECT_EQ(provider.Compare(loaded(provider, {static_cast<u8>(i)}), value), 0);
    EXPECT_EQ(provider.Compare(streamed(provider, static_cast<u8>(i)), value), 0);
    values.push_back(value);
  }
  // The first label is the default, and what an exhausted buffer reads.
  EXPECT_EQ(printed(provider, provider.GetDefault()), "\"" + e.labels[0] + "\"");
  EXPECT_EQ(printed(provider, loaded(provider, {})), "\"" + e.labels[0] + "\"");

  // An unknown text: the error (byte for byte), the invalid value, printed
  // "None", saved as 255. The next good parse clears the error.
  for (const std::string& bad : {e.unknown, std::string("None")}) {
    SCOPED_TRACE(bad);
    const T value = parsed(provider, bad);
    EXPECT_TRUE(provider.HasParseFailed());
    EXPECT_EQ(text(provider.GetParseMessage()), "Invalid enum value : " + bad + "\nEnum definition:\n" + e.definition);
    EXPECT_EQ(provider.Compare(value, invalid), 0);
    EXPECT_EQ(P::IndexOf(value), -1);
    EXPECT_EQ(printed(provider, value), "None");
    EXPECT_EQ(saved(provider, value), (std::vector<u8>{255}));
  }
  parsed(provider, e.labels[1]);
  EXPECT_FALSE(provider.HasParseFailed());
  EXPECT_EQ(provider.GetParseMessage().length(), 0);

  // Bytes past the labels read as the invalid value.
  for (u8 byte : {static_cast<u8>(e.labels.size()), u8{200}, u8{255}}) {
    SCOPED_TRACE(static_cast<int>(byte));
    EXPECT_EQ(printed(provider, loaded(provider, {byte})), "None");
    EXPECT_EQ(printed(provider, streamed(provider, byte)), "None");
  }

  // Compare(a, b) = index(b) - index(a); the invalid value has index -1.
  EXPECT_EQ(provider.Compare(values[0], values[2]), 2);
  EXPECT_EQ(provider.Compare(values[2], values[0]), -2);
  EXPECT_EQ(provider.Compare(values[1], values[1]), 0);
  EXPECT_EQ(provider.Compare(invalid, values[1]), 2);
  EXPECT_EQ(provider.Compare(values[0], invalid), -1);
}

TEST(ValueEnumerations, CounterTestList) {
  VTExpressionPVP provider;
  expectEnumeration(provider, {"int",
                               "StringListProvider([\"First Occurrence (=)\", \"Every Occurrence (mod)\", \">= "
                               "Occurrence\", \"> Occurrence\", \"< Occurrence\", \"<= Occurrence\"])",
                               {"First Occurrence (=)", "Every Occurrence (mod)", ">= Occurrence", "> Occurrence",
                                "< Occurrence", "<= Occurrence"},
                               "first Occurrence (=)"});
  // The value is the index; the invalid value is the lowest 32-bit number.
  EXPECT_EQ(parsed(provider, "<= Occurrence"), 5);
  EXPECT_EQ(provider.GetInvalid(), static_cast<int>(0x80000000u));
  EXPECT_EQ(provider.GetDefault(), 0);
}

TEST(ValueEnumerations, FloatFormatList) {
  FloatFormatPVP provider;
  expectEnumeration(provider, {"ucs2", "StringListProvider([\"%0.2f\", \"%0.1f\", \"%0.0f\"])",
                               {"%0.2f", "%0.1f", "%0.0f"}, "%0.3f"});
  // The value is the format as UCS-2 text; the invalid value is empty.
  const VTUcs2 one = parsed(provider, "%0.1f");
  ASSERT_EQ(one.length(), 5);
  const char expected[] = "%0.1f";
  for (s32 i = 0; i < 5; ++i) EXPECT_EQ(one[i], static_cast<u16>(expected[i]));
  EXPECT_EQ(provider.GetInvalid().length(), 0);
  EXPECT_EQ(parsed(provider, "%0.3f").length(), 0);
  // Any text equal to a format is that format, wherever it is kept.
  VTUcs2 copy;
  copy.Set("%0.0f");
  EXPECT_EQ(saved(provider, copy), (std::vector<u8>{2}));
  copy.Set("%0.0");
  EXPECT_EQ(saved(provider, copy), (std::vector<u8>{255}));
}

TEST(ValueEnumerations, MetricList) {
  VTMetricPVP provider;
  expectEnumeration(provider, {"Metric",
                               "StringListProvider([\"Linear\", \"LinearElastic\", \"Circular\", \"CircularCW\", "
                               "\"CircularCCW\"])",
                               {"Linear", "LinearElastic", "Circular", "CircularCW", "CircularCCW"},
                               "circular"});
  // The values are the prototypes, one of each kind; the invalid value is
  // null.
  EXPECT_EQ(parsed(provider, "Circular"), MetricList::GetValue(2));
  EXPECT_NE(dynamic_cast<CircularMetric*>(MetricList::GetValue(2)), nullptr);
  EXPECT_NE(dynamic_cast<LinearElasticMetric*>(MetricList::GetValue(1)), nullptr);
  EXPECT_NE(dynamic_cast<CWMetric*>(MetricList::GetValue(3)), nullptr);
  EXPECT_NE(dynamic_cast<CCWMetric*>(MetricList::GetValue(4)), nullptr);
  EXPECT_EQ(provider.GetDefault(), MetricList::GetValue(0));
  EXPECT_EQ(provider.GetInvalid(), nullptr);
  // A metric that is no prototype has no label.
  LinearMetric own;
  EXPECT_EQ(printed(provider, static_cast<Metric*>(&own)), "None");
  EXPECT_EQ(saved(provider, static_cast<Metric*>(&own)), (std::vector<u8>{255}));
}

TEST(ValueEnumerations, ASaveThatDoesNotFitWritesNothing) {
  VTExpressionPVP provider;
  u8 byte = 0x5A;
  DataBufferIOHandler out(&byte, 0);
  provider.SaveValue(out, 3, 16);
  EXPECT_EQ(out.GetPosition(), 0);
  EXPECT_EQ(byte, 0x5A);
}

}  // namespace
