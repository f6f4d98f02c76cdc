#pragma once
// Reading one mesh record the way a model's mesh collection does, for the
// mesh tests of this folder.
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/SysError.h"
#include "rv/SharedPointer.h"
#include "rv/scene/Mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace rvtest {

// Creates the mesh of the record (with its type id) and resolves its
// references against the tables; the whole record must be read. A refusal
// must be corrupt data: its message goes to `refused` (without one the test
// fails) and no mesh comes back.
template <class MeshType, class Tables>
Rv::SharedPointer<MeshType> readMeshRecord(const std::string& bytes, Tables& tables, std::string* refused) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  tables.loadStream = &stream;
  Rv::SharedPointer<MeshType> mesh;
  try {
    mesh = static_cast<MeshType*>(Rv::Fp::Mesh::create(stream, tables));
    mesh->resolveReferences(tables);
    EXPECT_EQ(stream.position(), s64(bytes.size()));
  } catch (const Rv::LoadError& error) {
    EXPECT_EQ(error.error().code(), Rv::SysError::CorruptData);
    const std::string what(error.what().data(), size_t(error.what().length()));
    if (refused) *refused = what;
    else ADD_FAILURE() << what;
    mesh = nullptr;
  }
  tables.loadStream = nullptr;
  return mesh;
}

}  // namespace rvtest
