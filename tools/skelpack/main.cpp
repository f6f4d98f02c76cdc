// skelpack: converts a table skeleton from its text form into the binary
// form the game ships, for the engine classes linked into this program.
//
//   skelpack input.py output.bvt
#include "lib/SkeletonWriter.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: skelpack input.py output.bvt\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "skelpack: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  RvTools::RegistrySchema schema;
  std::vector<u8> bytes;
  std::string error;
  RvTools::SkeletonStats stats;
  if (!RvTools::convertTextSkeleton(text.str(), schema, bytes, error, &stats)) {
    std::cerr << "skelpack: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "skelpack: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "skelpack: " << stats.objects << " objects, " << stats.properties << " properties, "
            << stats.connections << " connections, " << stats.dictionaryStrings << " dictionary strings, "
            << bytes.size() << " bytes\n";
  return 0;
}
