/*
 * Answers getDocumentPath() from one process-wide string, which setDocumentPath() replaces for
 * every later caller until it is set again.
 */
#include "support/DocumentPathStub.h"

#include "Engine/VTUtil.h"

namespace {

std::string& documentPath() {
  static std::string path = "/tmp/pinball-docs";
  return path;
}

}  // namespace

Rv::String getDocumentPath() { return Rv::String(documentPath().c_str()); }

namespace rvtest {

void setDocumentPath(const std::string& path) { documentPath() = path; }

}  // namespace rvtest
