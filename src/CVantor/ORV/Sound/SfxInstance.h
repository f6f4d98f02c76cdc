#pragma once
// The voices of the audio manager as table sounds hold them: a counted
// handle (SfxInstance) of one voice. While any handle refers to a voice,
// the audio manager gives that voice to no other sound, even after its
// sound has ended. An empty handle means nothing was started.
#include "Engine/VTTypeWords.h"

#include "Physics/PhysicsSound.h"

// One voice: a Physics::SoundVoice (the counted reference the ball objects
// take and release) that takes further references and tells whether its
// sound still plays.
class SfxVoice : public Physics::SoundVoice {
 public:
  virtual void retain() = 0;
  virtual bool isPlaying() const = 0;

 protected:
  ~SfxVoice() = default;
};

class SfxInstance {
 public:
  SfxInstance() = default;
  // Takes over one counted reference of the voice (null: an empty handle).
  static SfxInstance Adopt(SfxVoice* voice) {
    SfxInstance instance;
    instance.m_voice = voice;
    return instance;
  }
  SfxInstance(const SfxInstance& other) : m_voice(other.m_voice) {
    if (m_voice) m_voice->retain();
  }
  SfxInstance(SfxInstance&& other) noexcept : m_voice(other.m_voice) { other.m_voice = nullptr; }
  SfxInstance& operator=(const SfxInstance& other) {
    SfxInstance copy(other);
    swap(copy);
    return *this;
  }
  SfxInstance& operator=(SfxInstance&& other) noexcept {
    SfxInstance moved(static_cast<SfxInstance&&>(other));
    swap(moved);
    return *this;
  }
  ~SfxInstance() { release(); }

  // Drops the reference without stopping the voice.
  void release() {
    if (m_voice) m_voice->release();
    m_voice = nullptr;
  }
  // Gives up the reference with its count: the caller releases it.
  SfxVoice* detach() {
    SfxVoice* voice = m_voice;
    m_voice = nullptr;
    return voice;
  }
  // Not empty and still playing.
  bool isPlaying() const { return m_voice && m_voice->isPlaying(); }
  // Stops the voice (the handle stays).
  void stop() {
    if (m_voice) m_voice->stop();
  }
  SfxVoice* get() const { return m_voice; }
  explicit operator bool() const { return m_voice != nullptr; }

 private:
  void swap(SfxInstance& other) {
    SfxVoice* voice = m_voice;
    m_voice = other.m_voice;
    other.m_voice = voice;
  }
  SfxVoice* m_voice = nullptr;
};

// A voice handle as the value a connection carries (slots of type
// "SfxInstance").
template <>
struct VTValueType<SfxInstance> {
  static constexpr const char* kName = "SfxInstance";
};
