/*
 * Turns type names and statement lines into a skeleton, brings up an engine from it, and lets a
 * test call slots and watch signals by object id. The constructor does all the setup, so the other
 * methods work on an engine that has been through its passes. Lookups go through obj, which
 * reports a missing id as a non-fatal failure and leaves the caller to stop.
 */
#include "support/LogicFixture.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTConnector.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

namespace rvtest {

namespace {

Rv::PureString view(const std::string& s) { return Rv::PureString(s.data(), static_cast<s32>(s.size())); }

}  // namespace

bool LogicEngine::CheckUserFlag(const VTStr& flag) {
  return hotseat && flag == Rv::PureString("HotseatSaveMode");
}

std::string logicSkeleton(const std::vector<std::string>& types, const std::vector<std::string>& lines) {
  std::string text = "def build():\n    setupTypeTable([\n";
  for (const std::string& type : types) text += "        \"" + type + "\",\n";
  text += "    ])\n    bd = Logic\n";
  for (const std::string& line : lines) text += "    " + line + "\n";
  return text + "    return bd\n";
}

LogicFixture::LogicFixture(const std::string& skeleton) : m_skeleton(skeleton) {
  Rv::MemoryInputStream in(m_skeleton.data(), static_cast<s32>(m_skeleton.size()));
  // A refused skeleton shows only in m_ok; the passes and the recorder follow regardless, so a
  // test asks ok() first.
  m_ok = m_engine.ParseTxt(in, true);
  m_engine.PreInitialize();
  m_engine.Initialize();
  m_engine.PostInitialize();
  m_recorder = SignalRecorder::Add(m_engine);
}

VTTarget* LogicFixture::obj(const std::string& id) {
  VTTarget* object = m_engine.FindObjectByShortID(view(id));
  EXPECT_NE(object, nullptr) << "no object \"" << id << "\"";
  return object;
}

void LogicFixture::watch(const std::string& id, const std::vector<std::string>& signals) {
  VTTarget* object = obj(id);
  if (!object) return;
  const bool watched = signals.empty() ? m_recorder->Watch(object, id) : m_recorder->Watch(object, signals, id);
  EXPECT_TRUE(watched) << "cannot watch \"" << id << "\"";
}

void LogicFixture::deliver(const std::string& id, const std::string& slot, const void* value) {
  VTTarget* object = obj(id);
  if (!object) return;
  const s32 index = object->FindSlot(view(slot));
  EXPECT_GE(index, 0) << "\"" << id << "\" has no slot \"" << slot << "\"";
  // Must come before the cast: -1 as a u16 would be slot 65535.
  if (index < 0) return;
  VTConnector connector;
  connector.target = object;
  connector.slot = static_cast<u16>(index);
  // The value travels as a bare pointer, so the type given to call has to be the one the slot
  // reads.
  connector._Call(nullptr, value);
}

std::vector<u8> LogicFixture::save() {
  std::vector<u8> bytes(1 << 20);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_TRUE(m_engine.Save(out, true));
  // Cuts the 1 MiB buffer down to the bytes written, so load sees no padding.
  bytes.resize(out.GetPosition());
  return bytes;
}

bool LogicFixture::load(const std::vector<u8>& bytes) {
  std::vector<u8> copy = bytes;
  DataBufferIOHandler in(copy.data(), static_cast<int>(copy.size()));
  return m_engine.Load(in, true, true);
}

}  // namespace rvtest
