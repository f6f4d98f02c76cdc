#pragma once
// Test doubles of the services the physics uses from the scene graph and
// the audio manager: a scene node that keeps its matrices, a particle
// emitter that records its calls, and a sound output whose voices record
// what they are told. None allocates once constructed (the voices come
// from a fixed pool), so they may be used inside allocation-free frames.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsSceneNode.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/BallConstraint.h"
#include "Physics/PhysicsSound.h"

#include "rv/Matrix.h"
#include "rv/PureString.h"
#include "rv/Vector3.h"

#include <array>
#include <string>

namespace rvtest {

// A root node: its world matrix is its local matrix.
class FakeSceneNode : public Physics::SceneNode {
 public:
  explicit FakeSceneNode(std::string name = "node") : m_name(std::move(name)) {}
  FakeSceneNode(std::string name, const Rv::Point3_float& at) : m_name(std::move(name)) {
    m_matrix.setTranslation(at);
  }

  const Rv::Matrix_float& worldMatrix() override {
    ++worldReads;
    return m_matrix;
  }
  void setWorldMatrix(const Rv::Matrix_float& matrix) override {
    m_matrix = matrix;
    ++worldWrites;
  }
  const Rv::Matrix_float& localMatrix() const override { return m_matrix; }
  void setLocalMatrix(const Rv::Matrix_float& matrix) override {
    m_matrix = matrix;
    ++localWrites;
  }
  bool isHidden() const override { return m_hidden; }
  void setHidden(bool hidden) override {
    if (hidden != m_hidden) ++visibilityChanges;
    m_hidden = hidden;
  }
  Rv::PureString name() const override { return Rv::PureString(m_name.data(), s32(m_name.size())); }

  // Test access.
  const Rv::Matrix_float& matrix() const { return m_matrix; }
  void setTranslation(const Rv::Point3_float& t) { m_matrix.setTranslation(t); }
  Rv::Point3_float translation() const { return m_matrix.getTranslation(); }

  int worldReads = 0;
  int worldWrites = 0;
  int localWrites = 0;
  int visibilityChanges = 0;

 private:
  std::string m_name;
  Rv::Matrix_float m_matrix;
  bool m_hidden = false;
};

class FakeParticleEmitter : public Physics::ParticleEmitter {
 public:
  explicit FakeParticleEmitter(std::string name = "emitter") : m_node(std::move(name)) {}

  Physics::SceneNode& node() override { return m_node; }
  void process(float dt, const Rv::Matrix_float& frame) override {
    ++processCalls;
    lastDt = dt;
    lastFrame = frame;
    hiddenDuringProcess = m_node.isHidden();
  }
  void reset() override { ++resets; }
  bool isRunning() const override { return running; }

  FakeSceneNode& fakeNode() { return m_node; }

  int processCalls = 0;
  int resets = 0;
  float lastDt = 0.0f;
  Rv::Matrix_float lastFrame;
  bool hiddenDuringProcess = true;
  bool running = false;

 private:
  FakeSceneNode m_node;
};

// Voices from a pool of 64; each records its last parameters.
class RecordingSoundOutput : public Physics::SoundOutput {
 public:
  struct Voice : Physics::SoundVoice {
    void setTargetVolume(float volume, float rate, bool stop) override {
      targetVolume = volume;
      fadeRate = rate;
      stopAtTarget = stop;
    }
    void setPitch(float p) override { pitch = p; }
    void stop() override { stopped = true; }
    void release() override { released = true; }

    Physics::Sfx sample = Physics::kNoSfx;
    float volume = 0.0f;
    bool loop = false;
    Rv::Point3_float position;
    float targetVolume = -1.0f;
    float fadeRate = 0.0f;
    bool stopAtTarget = true;
    float pitch = 0.0f;
    bool stopped = false;
    bool released = false;
  };

  Physics::SoundVoice* play(Physics::Sfx sample, float volume, bool loop, const Rv::Point3_float& position) override {
    if (voiceCount == s32(m_voices.size())) return nullptr;
    Voice& v = m_voices[size_t(voiceCount++)];
    v = Voice();
    v.sample = sample;
    v.volume = volume;
    v.loop = loop;
    v.position = position;
    return &v;
  }

  Voice& voice(s32 i) { return m_voices[size_t(i)]; }
  s32 voiceCount = 0;

 private:
  std::array<Voice, 64> m_voices;
};

// A ball constraint that counts its calls.
class RecordingConstraint : public Physics::BallConstraint {
 public:
  void apply(Physics::Ball&) override { ++applyCalls; }
  void actualize(Physics::Ball&) override { ++actualizeCalls; }

  int applyCalls = 0;
  int actualizeCalls = 0;
};

}  // namespace rvtest
