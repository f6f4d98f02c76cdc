#pragma once
// The documents directory of programs without the application shell
// (library document_path_stub): getDocumentPath() answers what the test set.
// Programs that link the shell have the real one and leave this out.
#include <string>

namespace rvtest {

// What getDocumentPath() answers (initially "/tmp/pinball-docs").
void setDocumentPath(const std::string& path);

}  // namespace rvtest
