#pragma once
// The profile tests' fixture: a documents folder of the test's own, the
// shell's services, the process manager on a fake clock, the Python
// fixtures, and comparisons of whole profiles.
#include "Profile/UserProfile.h"

#include "Process/PlatformLib/ProcessManager.h"

#include "support/Command.h"
#include "support/HostStubs.h"
#include "support/ProfileDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace profiletest {

inline double& fakeNow() {
  static double now = 0.0;
  return now;
}
inline double fakeUptime() { return fakeNow(); }

inline std::string fixturesScript() { return std::string(RV_SOURCE_DIR) + "/tests/tools/profile_fixtures.py"; }

inline std::string imageBytes(const PlatformLib::DataBuffer& image) {
  return std::string(image.GetData(), static_cast<size_t>(image.GetLength()));
}

inline Rv::PureUcs2 ucs2(const std::u16string& text) {
  return Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), static_cast<s32>(text.size()));
}

inline std::u16string text(const Rv::PureUcs2& name) {
  return std::u16string(reinterpret_cast<const char16_t*>(name.data()), static_cast<size_t>(name.length()));
}

// Every value of the two profiles is the same (node data by content).
void expectSameValues(UserProfile& a, UserProfile& b);
// Sets every field of the profile off its default.
void setEveryField(UserProfile& p);

class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame: the clock advances by dt, the process manager runs, then
  // the profile's process.
  void frame(UserProfile& p, float dt = 0.1f);
  // Frames of 0.05 s until the next save starts: the time it took, or -1
  // when none started within the limit.
  double untilSave(UserProfile& p, double limit);
  // A new profile that has loaded what the documents folder holds.
  std::unique_ptr<UserProfile> loaded();
  // The image of a profile's current values.
  static std::string image(UserProfile& p);
  // A fixture file written by the Python script.
  std::string fixture(const std::string& name);
  // A new profile (defaults) that parsed the bytes; *accepted tells whether
  // they were taken.
  std::unique_ptr<UserProfile> parsed(const std::string& bytes, bool* accepted = nullptr);
  // The Python decoder's lines for a file.
  std::string decode(const std::string& path);

  std::string profilePath() const { return docs + "/profile.dat"; }

  std::string dir;
  std::string docs;
  rvtest::TestProfileHost host;

 private:
  std::unique_ptr<rvtest::ScopedProfileHost> m_scopedHost;
  bool m_fixturesWritten = false;
};

}  // namespace profiletest
