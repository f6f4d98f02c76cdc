/*
 * Checks where user data and cache folders are placed and how such a folder is created.
 * Environment variables are replaced through scoped guards, so each table row sees its own setting
 * and the process environment is restored afterwards. Folder creation runs in a fresh temporary
 * directory that is removed at the end.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets (or, for null, unsets) a variable for the test's scope.
class ScopedEnv {
 public:
  // The old value is copied before setenv runs, because the pointer from getenv may not survive a
  // change to the environment.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    m_had = old != nullptr;
    if (old) m_old = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had) ::setenv(m_name, m_old.c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  // Just the pointer is kept, so the name must outlive the guard; string literals do.
  const char* m_name;
  // Tells a variable that was unset from one that was set to an empty string.
  bool m_had = false;
  std::string m_old;
};

std::string str(const Rv::String& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

TEST(UserFolders, DataAndCacheFollowTheVariablesOnlyWhenAbsolute) {
  ScopedEnv home("HOME", "/home/p");
  struct Case {
    const char* value;
    const char* data;
    const char* cache;
  };
  // A trailing slash must not be doubled. Unset, empty and relative values fall back to the
  // folders under HOME.
  const Case cases[] = {
      {"/srv/d", "/srv/d/pinball", "/srv/d/pinball"},
      {"/srv/d/", "/srv/d/pinball", "/srv/d/pinball"},
      {nullptr, "/home/p/.local/share/pinball", "/home/p/.cache/pinball"},
      {"", "/home/p/.local/share/pinball", "/home/p/.cache/pinball"},
      {"rel/d", "/home/p/.local/share/pinball", "/home/p/.cache/pinball"},
  };
  for (const Case& c : cases) {
    ScopedEnv data("XDG_DATA_HOME", c.value);
    ScopedEnv cache("XDG_CACHE_HOME", c.value);
    EXPECT_EQ(str(Rv::Platform::userDataFolder()), c.data) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(str(Rv::Platform::userCacheFolder()), c.cache) << (c.value ? c.value : "(unset)");
  }
}

TEST(UserFolders, MakeCreatesParentsPrivatelyAndRefusesAFile) {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
  char base[] = "/tmp/userfolders-XXXXXX";
  ASSERT_NE(::mkdtemp(base), nullptr);
  const std::string deep = std::string(base) + "/a/b/pinball";
  EXPECT_TRUE(Rv::Platform::makeUserFolder(Rv::PureString(deep.c_str())));
  struct stat info {};
  ASSERT_EQ(::stat(deep.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(Rv::Platform::makeUserFolder(Rv::PureString(deep.c_str())));  // already there

  const std::string file = std::string(base) + "/file";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(Rv::Platform::makeUserFolder(Rv::PureString(file.c_str())));
  // A regular file can't serve as a parent folder either.
  EXPECT_FALSE(Rv::Platform::makeUserFolder(Rv::PureString((file + "/sub").c_str())));
  std::system((std::string("rm -rf ") + base).c_str());
}

}  // namespace
