#pragma once
// UserProfileSection: one part of the player's profile. A section knows its
// id, its version, its size on disk, whether its values differ from those
// last saved or loaded, and how to load, save and reset itself.
//
// On disk a section is framed as u16 id, u32 size S (the body bytes that
// follow), then the body, which starts with the u16 version in every
// versioned section. UserProfile reads the id; a section's Load gets a
// handler that holds exactly the size field and the S body bytes, so no
// section can read into the next one. A section that finds its body
// inconsistent (data running past S, a count that disagrees with S) marks
// the handler malformed and the whole file is refused.
#include "Engine/DataBufferIOHandler.h"

#include "rv/Types.h"

#include <cstring>

class UserProfileSection {
 public:
  // The version of a section that has none (its body starts at once).
  static constexpr short kNoVersion = -1;

  UserProfileSection(short id, short version) : m_Id(static_cast<u16>(id)), m_Version(static_cast<u16>(version)),
                                                m_Versioned(version != kNoVersion) {}
  virtual ~UserProfileSection() = default;
  UserProfileSection(const UserProfileSection&) = delete;
  UserProfileSection& operator=(const UserProfileSection&) = delete;

  // Body bytes, version included: the value of the size field.
  virtual int GetDataSize() = 0;
  // The values differ from those last saved or loaded.
  virtual bool IsChanged() = 0;
  // Called once the id was read: reads the size, the version and the body.
  // False when the section kept or took its defaults instead.
  virtual bool Load(DataBufferIOHandler& h) = 0;
  // Writes id, size, version and body; the values count as saved.
  virtual void Save(DataBufferIOHandler& h) = 0;
  virtual void ResetToDefault() = 0;

  u16 GetId() const { return m_Id; }
  u16 GetVersion() const { return m_Version; }
  bool IsVersioned() const { return m_Versioned; }

 protected:
  // u16 id, u32 GetDataSize(), and the u16 version when there is one.
  void WriteHeader(DataBufferIOHandler& h);
  // The loading rule of the fixed-size versioned sections: reads S and the
  // version; true when the version is the section's and S its size (the
  // body follows). Otherwise the position moves to the end of the body and
  // the answer is false.
  bool BeginFixedLoad(DataBufferIOHandler& h) { return BeginLoad(h, m_Version, static_cast<u32>(GetDataSize())); }
  // The same test against another accepted version and size; bodyEnd is
  // set either way.
  bool BeginLoad(DataBufferIOHandler& h, u16 version, u32 size);
  // Reads S; the body starts behind it and ends at the returned position.
  static u32 ReadBodyEnd(DataBufferIOHandler& h);

  // One byte; true only when it is 1.
  static bool ReadBool(DataBufferIOHandler& h) { return h.se_read<u8>() == 1; }
  static void WriteBool(DataBufferIOHandler& h, bool value) { h.se_write<u8>(value ? 1 : 0); }
  // Floats compare by their bits, so that a NaN read from a file is not a
  // change forever.
  static bool SameBits(f32 a, f32 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  u16 m_Id;
  u16 m_Version;
  bool m_Versioned;
  // The end of the body being loaded (a position in the section's handler).
  u32 m_BodyEnd = 0;
};
