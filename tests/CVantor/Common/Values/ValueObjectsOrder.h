#pragma once
// The registration order of the value objects' classes, with the table
// timer and the stopwatch of the logic objects at its head, and what a
// test program that links some of them sees of it in VTTypeInitializer.
// Shared by the value-object and logic-object tests.
#include "Engine/VTTarget.h"
#include "Engine/VTTargetDesc.h"
#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvtest {

// Class names (a family member by its registered name).
inline const std::vector<std::string>& valueObjectsOrder() {
  static const std::vector<std::string> order = {
      "Timer",           "Stopper",           "StateHolder",         "StateGetter",
      "VOID2BOOL",       "BOOL2VOID",         "FLOAT2INT",           "Cast_VOID_BOOL",
      "Cast_VOID_INT",   "Cast_VOID_FLOAT",   "Cast_VOID_STRING",    "Cast_BOOL_VOID",
      "Cast_INT_VOID",   "Cast_FLOAT_VOID",   "Cast_STRING_VOID",    "Cast_FLOAT_INT",
      "Cast_INT_FLOAT",  "Cast_INT_STRING",   "Cast_FLOAT_STRING",   "Point2String",
      "ConstBOOL",       "ConstINT",          "ConstFLOAT",          "ConstSTRING",
      "IntConst",        "NumberBase",        "NumberBaseINT",       "NumberBaseFLOAT",
      "SinusBox",        "Interpolator",      "InterpolatorNG",      "TestINT",
      "TestINT_VOID",    "TestFLOAT",         "TestFLOAT_VOID",      "TestSTR",
      "TestSTR_VOID",    "CounterFilterBase", "CounterFilterVOID",   "CounterFilterBOOL",
      "CounterFilterINT", "CounterFilterFLOAT", "CounterFilterSTRING", "VTStringBase",
      "VTString",        "IntNumber",         "FloatNumber",         "IntRangedNumber",
      "FloatRangedNumber", "VariableTesterINT_INT", "VariableTesterINT_VOID", "VariableTesterFLOAT_INT",
      "VariableTesterFLOAT_VOID",
  };
  return order;
}

inline std::string descName(const Rv::PureString& s) {
  return std::string(s.data() ? s.data() : "", static_cast<std::size_t>(s.length()));
}

// The rows of the order that the program registers, in the order of the
// type initializer's table; each must stand right after the one before.
inline std::vector<std::string> valueObjectsInTable() {
  const std::vector<std::string>& order = valueObjectsOrder();
  const VTTypeInitializer& types = VTTypeInitializer::Get();
  std::vector<std::string> found;
  s32 last = -1;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    const VTTargetDesc* desc = types.GetRegistration(i)();
    for (const std::string& row : order) {
      if (row != descName(desc->className) && row != descName(desc->name)) continue;
      if (last >= 0) {
        EXPECT_EQ(i, last + 1) << row << " stands apart from the rows before it";
      }
      last = i;
      found.push_back(row);
    }
  }
  return found;
}

// The rows found, in the order's own order: what valueObjectsInTable must
// give.
inline std::vector<std::string> valueObjectsInOrder(const std::vector<std::string>& found) {
  std::vector<std::string> expected;
  for (const std::string& row : valueObjectsOrder()) {
    for (const std::string& f : found) {
      if (f == row) {
        expected.push_back(row);
        break;
      }
    }
  }
  return expected;
}

}  // namespace rvtest
