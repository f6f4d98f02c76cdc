#pragma once
// Hand-built static mesh records for tests (independent of the tools'
// writer): element records in both forms, the geometry part of a surface,
// whole surfaces and meshes.
#include "support/ByteWriter.h"

#include <string>
#include <vector>

namespace rvtest {

inline std::string compactElement(u32 offset, u32 format, u32 usageIndex) {
  return ByteWriter().be16(offset).u8_(0).u8_(format).u8_(usageIndex).bytes;
}

inline std::string fullElement(u32 offset, u32 usage, u32 usageIndex, u32 type) {
  return ByteWriter().be16(offset).u8_(usage).u8_(usageIndex).be32(type).le32(0xDEADBEEF).bytes;
}

struct StreamRecord {
  u32 stride;
  std::vector<std::string> elements;
  std::string data;  // written by the caller in the record's byte order
};

struct NodeRecord {
  u32 first, count, second;
  float sphere[4] = {0, 0, 0, 1};
};

struct GeometryRecord {
  u8 indexFormat = 1;
  std::vector<StreamRecord> streams;
  std::vector<NodeRecord> nodes;
  std::vector<u32> indices;
  bool bigEndian = false;  // of the index values

  std::string bytes() const {
    ByteWriter w;
    w.u8_(indexFormat).be32(u32(streams.size()));
    for (const StreamRecord& s : streams) {
      w.be32(s.stride).be32(u32(s.elements.size()));
      for (const std::string& e : s.elements) w.raw(e);
      w.be32(u32(s.data.size()));
    }
    w.be32(u32(nodes.size()));
    for (const NodeRecord& n : nodes) {
      for (float f : n.sphere) w.beF(f);
      w.be32(n.first).be32(n.count).be32(n.second);
    }
    if (indexFormat != 0) {
      w.be32(u32(indices.size()));
      for (u32 i : indices) indexFormat == 1 ? w.w16(i, bigEndian) : w.w32(i, bigEndian);
    }
    for (const StreamRecord& s : streams) w.raw(s.data);
    return w.bytes;
  }
};

// A surface record: header, material position, geometry.
inline std::string surfaceRecord(u8 platform, u32 material, const GeometryRecord& geometry) {
  ByteWriter w;
  w.le32(0).u8_(platform).zeros(3 + 16).le32(material);
  return w.raw(geometry.bytes()).bytes;
}

// A static mesh record (without its type id).
inline std::string meshRecord(const float* sphere, const std::vector<std::string>& surfaces) {
  ByteWriter w;
  for (int i = 0; i < 4; ++i) w.leF(sphere[i]);
  w.le32(u32(surfaces.size()));
  for (const std::string& s : surfaces) w.raw(s);
  return w.bytes;
}

}  // namespace rvtest
