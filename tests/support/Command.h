#pragma once
// Running reference tools (python3, openssl, sox, ...) from tests.
#include <string>
#include <vector>

namespace rvtest {

// Runs a shell command, collecting its standard output. Returns the exit
// status (or -1 when the command could not be started).
int runCommand(const std::string& command, std::string& output);

// Runs a python3 program given as text; returns its standard output and
// fails the current test when python3 exits with an error.
std::string runPython(const std::string& program);
// The same with the system's own interpreter, for programs that import the
// Python modules of the distribution's packages (numpy): another python3
// may come first on the search path.
std::string runSystemPython(const std::string& program);

// Writes bytes to a file; fails the current test on error.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// The lines of a text file (without their line feeds; none when it is
// missing).
std::vector<std::string> readLines(const std::string& path);

// A fresh, empty directory for the running test, under the build tree.
// Each call empties it again; runPython keeps its scripts elsewhere.
std::string testTempDir();

// Quotes a string for the shell.
std::string shellQuote(const std::string& text);

}  // namespace rvtest
