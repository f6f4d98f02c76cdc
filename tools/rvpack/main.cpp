// rvpack: builds a package archive (.rvp) from folders and files.
//
//   rvpack [-v VARIANT] [-m METHOD] [-c] [-s SUFFIX]... [-a FOLDER] OUTPUT SOURCE...
//
// SOURCE is one of
//   FOLDER     every regular file below it, named by its path inside the
//              folder ('/'-separated);
//   NAME=FILE  the file FILE as member NAME;
//   @LIST      a text file of sources, one per line (empty lines and lines
//              starting with '#' are skipped); relative paths in it are
//              taken from the list file's folder.
// -v: archive variant 1 or 2 (default 2); -m: packing method 0-4 (0 stored,
// the default; 1 LZSS, 2 T1, 3 LZ and Huffman, 4 T2); -c: checked chunks;
// -s: members whose name ends with SUFFIX are stored whatever -m says
// (repeatable); -a: members that have a file of the same name below FOLDER
// are packed as differences against that file.
//
// Members are written in name order and nothing else (no time, no owner)
// enters the file: the same input always gives the same archive.
#include "lib/RvpWriter.h"
#include "rv/RvzFormat.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: rvpack [-v VARIANT] [-m METHOD] [-c] [-s SUFFIX]... [-a FOLDER] OUTPUT SOURCE...\n"
               "  SOURCE: FOLDER, NAME=FILE or @LIST\n");
  return 2;
}

bool readAll(const fs::path& path, std::vector<u8>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool samePath(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

class Collector {
 public:
  explicit Collector(fs::path output) : m_output(std::move(output)) {}

  bool add(const std::string& source, const fs::path& base) {
    if (!source.empty() && source[0] == '@') return addList(resolve(source.substr(1), base));
    const std::size_t equals = source.find('=');
    if (equals != std::string::npos) return addFile(source.substr(0, equals), resolve(source.substr(equals + 1), base));
    return addFolder(resolve(source, base));
  }

  const std::map<std::string, fs::path>& files() const { return m_files; }

 private:
  static fs::path resolve(const std::string& path, const fs::path& base) {
    const fs::path p(path);
    return p.is_absolute() || base.empty() ? p : base / p;
  }

  bool addFile(const std::string& name, const fs::path& file) {
    if (!RvTools::isValidMemberName(name)) {
      std::fprintf(stderr, "rvpack: invalid member name: %s\n", name.c_str());
      return false;
    }
    if (!m_files.emplace(name, file).second) {
      std::fprintf(stderr, "rvpack: member given twice: %s\n", name.c_str());
      return false;
    }
    return true;
  }

  bool addFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      std::fprintf(stderr, "rvpack: not a folder: %s\n", folder.c_str());
      return false;
    }
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec) || samePath(it->path(), m_output)) continue;
      if (!addFile(it->path().lexically_relative(folder).generic_string(), it->path())) return false;
    }
    if (ec) {
      std::fprintf(stderr, "rvpack: cannot list %s: %s\n", folder.c_str(), ec.message().c_str());
      return false;
    }
    return true;
  }

  bool addList(const fs::path& list) {
    std::ifstream in(list);
    if (!in) {
      std::fprintf(stderr, "rvpack: cannot read %s\n", list.c_str());
      return false;
    }
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (!add(line, list.parent_path())) return false;
    }
    return true;
  }

  fs::path m_output;
  std::map<std::string, fs::path> m_files;
};

}  // namespace

int main(int argc, char** argv) {
  s32 variant = 2;
  s32 method = 0;
  bool checked = false;
  std::vector<std::string> storedSuffixes;
  const char* against = nullptr;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-v" && i + 1 < argc) {
      variant = std::atoi(argv[++i]);
      if (variant != 1 && variant != 2) return usage();
    } else if (arg == "-m" && i + 1 < argc) {
      const std::string m = argv[++i];
      if (m.size() != 1 || m[0] < '0' || m[0] > '4') return usage();
      method = m[0] - '0';
    } else if (arg == "-c") {
      checked = true;
    } else if (arg == "-s" && i + 1 < argc) {
      storedSuffixes.push_back(argv[++i]);
    } else if (arg == "-a" && i + 1 < argc) {
      against = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage();
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() < 2) return usage();

  const fs::path output(args[0]);
  Collector collector(output);
  for (std::size_t i = 1; i < args.size(); ++i)
    if (!collector.add(args[i], fs::path())) return 1;

  RvTools::RvpWriter writer(variant);
  for (const auto& [name, file] : collector.files()) {
    std::vector<u8> data;
    if (!readAll(file, data)) {
      std::fprintf(stderr, "rvpack: cannot read %s\n", file.c_str());
      return 1;
    }
    s32 m = method;
    for (const std::string& suffix : storedSuffixes)
      if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) m = 0;
    const s32 flags = m == 0 ? 0 : (m | (checked ? Rv::Rvz::kCheckedFlag : 0));
    std::vector<u8> companion;
    std::error_code ec;
    const fs::path companionPath = against ? fs::path(against) / name : fs::path();
    bool ok;
    if (m != 0 && against && fs::is_regular_file(companionPath, ec)) {
      if (!readAll(companionPath, companion)) {
        std::fprintf(stderr, "rvpack: cannot read %s\n", companionPath.c_str());
        return 1;
      }
      ok = writer.addPackedAgainst(name, data, companion, flags);
    } else {
      ok = writer.addPacked(name, data, flags);
    }
    if (!ok) {
      std::fprintf(stderr, "rvpack: %s\n", writer.error().c_str());
      return 1;
    }
  }
  if (!writer.writeFile(output.string())) {
    std::fprintf(stderr, "rvpack: %s\n", writer.error().c_str());
    return 1;
  }
  return 0;
}
