/*
 * Turns calls on the graphics doubles into journal text and counters that a test reads back.
 * Resources and services sharing a Journal interleave their entries in call order. Contexts are
 * named through Journal::label, so `contexts` must be filled before the calls or they read "c?".
 */
#include "support/GraphicsDoubles.h"

#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace rvtest {

std::vector<std::string> Journal::startingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  // entries() returns a copy made under the lock, so the scan itself does not hold the mutex.
  for (const std::string& e : entries())
    if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  return out;
}

std::string Journal::label(const Rv::GraphicsContext& context) const {
  for (std::size_t i = 0; i < contexts.size(); ++i)
    if (contexts[i] == &context) return std::string("c").append(std::to_string(i));
  return "c?";
}

// freeAfterUpload only adds " free" to the entry; m_bytes keeps its value until
// freeFromMainMemory.
void RecordingResource::upload(Rv::GraphicsContext& context, bool freeAfterUpload) {
  ++uploads;
  ++m_nContexts;
  m_journal.add("upload " + m_name + " " + m_journal.label(context) + (freeAfterUpload ? " free" : ""));
  tick();
}

void RecordingResource::tick() const {
  if (!tickPerCall) return;
  EXPECT_TRUE(ManualClock::installed()) << "tickPerCall advances the test's clock (support/ManualClock.h)";
  ManualClock::advanceMicroseconds(1);
}

void RecordingResource::removeFrom(Rv::GraphicsContext& context) {
  ++removals;
  --m_nContexts;
  m_journal.add("remove " + m_name + " " + m_journal.label(context));
  tick();
}

void RecordingResource::freeFromMainMemory() {
  ++frees;
  m_bytes = 0;
  m_journal.add("free " + m_name);
}

bool RecordingGraphicsServices::loadTextures_(Rv::LoadEvents* events, bool checkErrors) {
  m_journal.add(checkErrors ? "loadTextures checked" : "loadTextures");
  // A hook that is set decides the answer alone; loadTexturesResult is then ignored.
  if (onLoadTextures) return onLoadTextures(events);
  return loadTexturesResult;
}

// Negative and past-the-end indices answer null: with two textures, index 2 does.
Rv::GraphicsResource* RecordingGraphicsServices::texture(s32 index) {
  return index >= 0 && std::size_t(index) < textures.size() ? textures[std::size_t(index)] : nullptr;
}

s32 RecordingGraphicsServices::texturesSizeInMainMemory() {
  ++sizeQueries;
  return textureBytes;
}

}  // namespace rvtest
