#pragma once
// SubBuffer: a view of a stretch of another buffer, which it keeps alive
// through a counted reference. The view is an embedded DataBuffer that
// never owns its bytes; no bytes are copied.
//
// The view follows its parent: View() points it at the parent's current
// storage, so a parent that has grown (and moved its bytes) or been
// detached since is seen as it is now. The stretch is kept within the
// parent's length.
#include "Process/PlatformLib/DataBuffer.h"

#include "rv/Types.h"

namespace PlatformLib {

class SubBuffer {
 public:
  SubBuffer() = default;
  // The whole parent; a null parent gives an empty view.
  explicit SubBuffer(RCOReference<DataBuffer> parent);
  SubBuffer(const SubBuffer& other);
  SubBuffer& operator=(const SubBuffer& other);
  ~SubBuffer();

  // length bytes from offset into the parent's storage.
  void Set(RCOReference<DataBuffer> parent, unsigned int offset, unsigned int length);

  // The view, pointed at the parent's bytes as they are now.
  DataBuffer& View();
  const RCOReference<DataBuffer>& GetParent() const { return m_Parent; }
  unsigned int GetOffset() const { return m_Offset; }
  // The view's length as it is now.
  int GetLength() const;

 private:
  RCOReference<DataBuffer> m_Parent;
  DataBuffer m_View;
  unsigned int m_Offset = 0;
  unsigned int m_Length = 0;
};

}  // namespace PlatformLib
