/*
 * Allocates the bytes, with size and capacity equal, and frees them.
 */
#include "Engine/DataBuffer.h"

DataBuffer::DataBuffer(u32 size) : m_data(new u8[size]), m_size(size), m_capacity(size) {}

DataBuffer::~DataBuffer() {
  if (m_data) delete[] m_data;
}
