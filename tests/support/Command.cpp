/*
 * Runs external programs through the shell and handles the files tests exchange with them. A
 * Python program is written to a script named after the running test, run with its path quoted,
 * and its standard output returned. The same test name picks the temporary directory, so tests
 * with different names do not share files.
 */
#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include "support/TestPaths.h"

namespace rvtest {

int runCommand(const std::string& command, std::string& output) {
  // Cleared first, so a command that cannot start leaves no output of an earlier call.
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  if (status == -1) return -1;
  // A command ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only a single quote needs care inside single quotes: it's becomes 'it'\''s', which closes the
// quotes, adds an escaped quote and reopens them.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

namespace {

// The name of the running test, usable in a path.
std::string currentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  // Parameterized tests have slashes in their names, which would otherwise name subdirectories.
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

}  // namespace

namespace {

std::string runPythonAs(const std::string& interpreter, const std::string& program) {
  // Scripts live apart from testTempDir(), so that running one does not
  // clear the files a test has made there.
  std::filesystem::path dir = std::filesystem::path(RV_BINARY_DIR) / "test-tmp" / "python";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string script = (dir / (currentTestName() + ".py")).string();
  // A second program in the same test overwrites the first script.
  writeFile(script, program);
  std::string output;
  int rc = runCommand(interpreter + " " + shellQuote(script), output);
  EXPECT_EQ(rc, 0) << interpreter << " failed on:\n" << program;
  return output;
}

}  // namespace

std::string runPython(const std::string& program) { return runPythonAs("python3", program); }

std::string runSystemPython(const std::string& program) { return runPythonAs("/usr/bin/python3", program); }

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out.good()) << "cannot write " << path;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// A missing file reads as an empty string, without a test failure.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string testTempDir() {
  std::filesystem::path dir = std::filesystem::path(RV_BINARY_DIR) / "test-tmp" / currentTestName();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  // Called without an error code, so a directory that cannot be made throws.
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace rvtest
