/*
 * Sets up the engine's block allocator and stored arguments, then registers the engine types.
 */
#include "VTEngine.h"

#include "VTTypeRegistry.h"

VTEngine::VTEngine(s32 reserve, s32 hostValue)
    : VTBlockAllocator(kBlockSize, true), m_reserve(reserve), m_hostValue(hostValue) {
  VTTypeInitializer::Get().InitializeTypes();
}

VTEngine::~VTEngine() = default;
