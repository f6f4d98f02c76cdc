/*
 * Loads a WAV from the stream into m_wav, returning its result.
 */
#include "rv/LoadableSimpleWav.h"

namespace Rv {

bool LoadableSimpleWav::loadableLoad(const PureString&, InputStream& stream, LoadEvents*) {
  return m_wav.load(stream, nullptr, 0);
}

}  // namespace Rv
