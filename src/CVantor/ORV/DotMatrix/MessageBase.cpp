#include "DotMatrix/MessageBase.h"

VT_REGISTER(DotmatrixMessageClip, "DotmatrixMessageClip") {
  VT_PROP(Offset, kVTSaved);
  VT_PROP(Width, kVTSaved);
}

VT_REGISTER(MessageBase, "MessageBase") {}
