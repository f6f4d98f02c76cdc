#pragma once
// Rv::tModelAppLoader<Rv::Fp::Tc> (Rv::Fp::ModelAppLoader): the
// application's hook into model loading. Every node of a model file is
// followed by a block of application-state bytes (its size first, as a
// u32); a model read with an application loader hands each block to it as
// soon as the node's whole subtree has been read: children before their
// parent, the root's block last. Without a loader the blocks are skipped.
//
// The loader is called with the stream at the block's first byte and
// cannot read past the block's end (a read beyond it gets the end of the
// data); bytes it leaves unread are skipped by the model.
namespace Rv {

class InputStream;

namespace Fp {
struct Tc;
class Space;
}  // namespace Fp

template <class Tc>
class tModelAppLoader;

template <>
class tModelAppLoader<Fp::Tc> {
 public:
  tModelAppLoader() = default;
  virtual ~tModelAppLoader();
  tModelAppLoader(const tModelAppLoader&) = delete;
  tModelAppLoader& operator=(const tModelAppLoader&) = delete;

  // The node's block: size bytes at the stream's position.
  virtual void load(Fp::Space& node, int size, InputStream& stream) = 0;
};

namespace Fp {
using ModelAppLoader = tModelAppLoader<Tc>;
}  // namespace Fp

}  // namespace Rv
