#pragma once
// A WAVE file as a loadable of the load repository: the repository opens
// the file and hands over its stream; the sound data ends up owned by the
// embedded Rv::SimpleWav.
#include "rv/Loadable.h"
#include "rv/Wave.h"

namespace Rv {

class LoadableSimpleWav : public Loadable {
 public:
  using Loadable::loadableLoad;

  // Reads the whole file with no caller's buffer. A file that SimpleWav
  // refuses (truncated, inconsistent format) fails the load.
  bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events) override;
  void loadableDestroy() override { m_wav.destroy(); }

  SimpleWav& wav() { return m_wav; }
  const SimpleWav& wav() const { return m_wav; }

 private:
  SimpleWav m_wav;
};

}  // namespace Rv
