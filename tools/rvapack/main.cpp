// rvapack: writes an animation file (.rva) from its text description.
//
//   rvapack input.txt output.rva
//
// The text form is described in tools/lib/RvaWriter.h.
#include "lib/RvaWriter.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Reads the whole animation text, parses it into an RvaAnimation, encodes that into bytes and
// saves them. Both conversion steps report through the same error string, and the first failure
// ends the run with status 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rvapack input.txt output.rva\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "rvapack: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  RvTools::RvaAnimation animation;
  std::string error;
  std::vector<u8> bytes;
  if (!RvTools::parseRvaText(text.str(), animation, error) || !RvTools::writeRva(animation, bytes, error)) {
    std::cerr << "rvapack: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  // Opening truncates the target, so it waits until the conversion has succeeded.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Flushes before the check, so a full disk is reported.
  out.close();
  if (!out) {
    std::cerr << "rvapack: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
