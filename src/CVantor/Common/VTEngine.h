#pragma once
// VTEngine: owns one set of engine objects. It is a block allocator with
// 65536-byte blocks and the terminator flag on: every object of the engine,
// each object's connector table and every load-time name is carved from the
// engine itself and released with it.
//
// So far the engine carries its allocator and its constructor's arguments;
// objects, connectors, passes, queues, saving and loading build on it.
#include "VTBlockAllocator.h"

#include "rv/Types.h"

class VTEngine : public VTBlockAllocator {
 public:
  static constexpr u32 kBlockSize = 65536;

  // reserve: the expected number of objects (the table passes 10000);
  // hostValue: kept for the derived class. Registers every engine class not
  // registered yet (VTTypeInitializer::InitializeTypes).
  explicit VTEngine(s32 reserve = 10000, s32 hostValue = 0);
  ~VTEngine() override;

  s32 GetReserve() const { return m_reserve; }
  s32 GetHostValue() const { return m_hostValue; }

 private:
  s32 m_reserve;
  s32 m_hostValue;
};
