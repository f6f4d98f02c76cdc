#pragma once
// Text records of what the engine classes register and of what an engine
// saves, compared against fixture files under tests/fixtures/registry.
// Changing how classes are declared must leave these records as they are:
// the saved bytes and hashes of stored tables and games depend on them.
//
// A fixture is rewritten deliberately: run the test with RV_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <string>

class VTEngine;

namespace rvtest {

// Every registered class in registry order: name, type index, abstract
// mark and factory, sizes, versions, interfaces, then each property (name,
// group, number, signature, flags, versions, default as text and in its
// saved form), slot and signal (name, group, number, value type).
std::string registryDump();

// The engine's three hashes and the bytes of its saved state (with the
// instance hash), as hex lines.
std::string engineStateDump(VTEngine& engine);

// Compares text with tests/fixtures/registry/<name>; with RV_UPDATE_GOLDEN=1
// the fixture is written instead.
::testing::AssertionResult matchesFixture(const std::string& name, const std::string& text);

}  // namespace rvtest
