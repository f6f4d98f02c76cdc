#pragma once
// Channel records for tests: little-endian bytes built field by field, read
// back through the channel registry, and the refusal a malformed record
// gets.
#include "rv/scene/AnimationChannel.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/SysError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace rvtest {

struct RecordBytes {
  std::string data;

  RecordBytes& u8(unsigned v) {
    data += char(v & 0xFF);
    return *this;
  }
  RecordBytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
  RecordBytes& s16(int v) { return u16(unsigned(v) & 0xFFFF); }
  RecordBytes& u32(::u32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
  RecordBytes& f32(float f) {
    ::u32 bits;
    std::memcpy(&bits, &f, 4);
    return u32(bits);
  }
  RecordBytes& floats(std::initializer_list<float> values) {
    for (float v : values) f32(v);
    return *this;
  }
  RecordBytes& bytes(const std::string& more) {
    data += more;
    return *this;
  }
};

// The channel of a record (type id included), read in the float-channel
// family (the scalar family for the scalar kinds) and of class Channel
// (null, failing the test, otherwise).
template <class Channel = Rv::AnimationChannel_float>
Rv::SharedPointer<Channel> readChannel(const std::string& bytes) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  using Family = std::conditional_t<std::is_base_of_v<Rv::AnimationChannel_float_float, Channel>,
                                    Rv::AnimationChannel_float_float, Rv::AnimationChannel_float>;
  try {
    Rv::SharedPointer<Family> channel = Family::read(stream);
    if (channel && !channel->template isKindOf<Channel>()) {
      ADD_FAILURE() << "read a " << channel->kindName();
      return {};
    }
    return Rv::SharedPointer<Channel>(static_cast<Channel*>(channel.get()));
  } catch (const Rv::LoadError& error) {
    ADD_FAILURE() << "record refused: " << std::string(error.what().data(), size_t(error.what().length()));
  }
  return {};
}

// Why a record is refused: the message given to the stream, empty when it
// is accepted (which fails the test).
template <class Channel = Rv::AnimationChannel_float>
std::string refusalOf(const std::string& bytes) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    Channel::read(stream);
  } catch (const Rv::LoadError& error) {
    EXPECT_NE(error.error().code(), Rv::SysError::None);
    return std::string(error.what().data(), size_t(error.what().length()));
  }
  ADD_FAILURE() << "the record was accepted";
  return {};
}

}  // namespace rvtest
