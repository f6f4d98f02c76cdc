#pragma once
// A stand-in for the table host's application loader of model files: it
// records every application-state block a model hands it (the node, the
// node's name, the size and the bytes it read), reading as many bytes of
// each block as it is told: all of them by default, or a fixed number
// (fewer than the block, to see the rest skipped, or more, to see the read
// stopped at the block's end).
#include "rv/InputStream.h"
#include "rv/scene/ModelAppLoader.h"
#include "rv/scene/Space.h"

#include <string>
#include <vector>

namespace rvtest {

class AppLoaderDouble : public Rv::Fp::ModelAppLoader {
 public:
  struct Block {
    Rv::Fp::Space* node;
    std::string name;  // "(none)" for a node without a name
    int size;
    std::string bytes;  // what the loader read
  };

  // Bytes to read of each block; -1 reads the whole block.
  explicit AppLoaderDouble(int consume = -1) : m_consume(consume) {}

  void load(Rv::Fp::Space& node, int size, Rv::InputStream& stream) override {
    const int n = m_consume < 0 ? size : m_consume;
    std::string bytes(std::size_t(n), '\0');
    if (n > 0) stream.fread(bytes.data(), n);
    const Rv::IString& name = node.name();
    blocks.push_back({&node, name.isNull() ? std::string("(none)") : std::string(name.data(), std::size_t(name.length())),
                      size, bytes});
  }

  // The node names in call order.
  std::vector<std::string> order() const {
    std::vector<std::string> names;
    for (const Block& b : blocks) names.push_back(b.name);
    return names;
  }

  std::vector<Block> blocks;

 private:
  int m_consume;
};

}  // namespace rvtest
