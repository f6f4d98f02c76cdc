#pragma once
// The models and animations of one table, each file loaded once and found
// again by name.
//
// RModel: a model with an in-use mark. ModelRepository: a pool of copies of
// one model file: element 0 is the model read from the file (the master),
// the others are copies of it, handed out one per user and never given
// back. DataRepository: one ModelRepository per model file and one
// animation per animation file, in pages of 64 that never move, so the
// references handed out stay valid until the repository goes.
//
// Names are compared byte for byte. Loader thread while the table loads;
// main thread afterwards.
#include "rv/DynamicArray.h"
#include "rv/PageArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationRepository.h"
#include "rv/scene/Model.h"

namespace Rv {
class LoadRepository;
}

namespace Table {

class RModel : public Rv::Fp::Model {
 public:
  u8 inUse = 0;
};

class ModelRepository {
 public:
  ModelRepository() = default;
  ModelRepository(const ModelRepository&) = delete;
  ModelRepository& operator=(const ModelRepository&) = delete;
  // Deletes every model of the pool.
  ~ModelRepository();

  // Creates the master (not in use) and adds it to the load repository
  // under the name; it is read with the next load.
  void addTo(Rv::LoadRepository& loads, const Rv::PureString& name);
  // The first model not in use, marked in use (the master first); when all
  // are in use a new copy of the master (its own materials) is appended
  // and handed out.
  RModel& getAnUnused();

  // The name the master was added under.
  Rv::PureString name() const;
  s32 count() const { return m_models.count(); }
  RModel& operator[](s32 i) { return *m_models[i]; }

 private:
  Rv::DynamicArray<RModel*> m_models;
};

class DataRepository {
 public:
  DataRepository() = default;
  DataRepository(const DataRepository&) = delete;
  DataRepository& operator=(const DataRepository&) = delete;

  // The repository whose master has exactly that name; otherwise a new one,
  // added to the load repository under the name.
  ModelRepository& addModelRepository(Rv::LoadRepository& loads, const Rv::PureString& name);
  // The repository of that name, or null when it was never added (the
  // caller fails the table's load).
  ModelRepository* findModelRepository(const Rv::PureString& name);
  // The animation with exactly that name; otherwise a new empty one, named
  // and added to the load repository.
  Rv::Fp::Animation& addAnimation(Rv::LoadRepository& loads, const Rv::PureString& name);

  s32 modelRepositoryCount() const { return m_models.count(); }
  ModelRepository& modelRepository(s32 i) { return m_models[i]; }
  s32 animationCount() const { return m_animations.count(); }

 private:
  Rv::PageArray<ModelRepository, 6> m_models;
  Rv::Fp::AnimationRepository m_animations;
};

}  // namespace Table
