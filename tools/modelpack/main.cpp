// modelpack: writes a model file (.rvm) from its text description.
//
//   modelpack input.txt output.rvm
//
// The text form is described in tools/lib/ModelWriter.h; files it names
// (OBJ files of collision meshes) are relative to the description's folder.
#include "lib/ModelWriter.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a text description into model bytes in memory, then writes them out in one go. main gives
// the parser a callback built on readWhole, through which files named in the text are loaded. The
// output is opened only after parsing and writeModel succeed, so a bad description leaves an
// existing output file untouched. Wrong usage exits with 2, a failed read, conversion or write
// with 1.
bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return bool(in) || in.eof();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: modelpack input.txt output.rvm\n";
    return 2;
  }
  const std::string input = argv[1];
  std::string text;
  if (!readWhole(input, text)) {
    std::cerr << "modelpack: cannot open " << input << "\n";
    return 1;
  }
  const std::size_t slash = input.find_last_of('/');
  // Keeps the trailing slash so names can be appended directly: "a/b.txt" gives "a/". Without a
  // slash the folder is empty and names resolve against the working directory.
  const std::string folder = slash == std::string::npos ? std::string() : input.substr(0, slash + 1);
  auto readFile = [&](const std::string& name, std::string& bytes) {
    return readWhole(!name.empty() && name[0] == '/' ? name : folder + name, bytes);
  };

  RvTools::ModelDescription model;
  std::string error;
  std::vector<u8> bytes;
  std::vector<std::string> warnings;
  const bool parsed = RvTools::parseModelText(text, readFile, model, error, &warnings);
  // Printed before the result is checked, so warnings also appear when parsing fails.
  for (const std::string& note : warnings) std::cerr << "modelpack: " << input << ": " << note << "\n";
  if (!parsed || !RvTools::writeModel(model, bytes, error)) {
    std::cerr << "modelpack: " << input << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes buffered data, so a late write error still shows in the test below.
  out.close();
  if (!out) {
    std::cerr << "modelpack: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
