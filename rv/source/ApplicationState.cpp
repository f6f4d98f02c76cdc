/*
 * Keeps one process-wide document path in a function-local static, which is constructed on first
 * use, so even another static's constructor may set it.
 */
#include "rv/ApplicationState.h"

int iOSOrientation = 1;

namespace {

Rv::String& documentPath() {
  static Rv::String path;
  return path;
}

}  // namespace

Rv::String getDocumentPath() { return documentPath(); }

void setDocumentPath(const Rv::PureString& path) { documentPath().set(path); }
