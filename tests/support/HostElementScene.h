/*
 * Writes a model as text, turns it into bytes in memory and has a table load them, so that no
 * model file is needed. build() does this once, then hangs lamps, controllers and toys on the
 * nodes by name, initialises the table and calls start(). After that, each frame() call steps the
 * table once. The node names made in the text are the link between the steps: later lookups must
 * spell them the same way.
 */
#pragma once
// A table host full of elements, for the allocation test and the benchmark
// of its frame (header only, no test framework): 200 lamps under 20
// running-light controllers, 10 two-node toys flipping their frames, and
// 50 animation players looping clips on their own nodes, on a playfield
// with a floor.
#include "Ball/AnimationPlayer.h"
#include "Table/Light.h"
#include "Table/PlayTable.h"
#include "Table/Rozir.h"

#include "lib/ModelWriter.h"
#include "lib/RvaWriter.h"
#include "support/MaterialDoubles.h"

#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/TypeInfo.h"
#include "rv/UploadRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <memory>
#include <string>
#include <vector>

namespace hostelements {

constexpr int kLamps = 200;
constexpr int kControllers = 20;
constexpr int kToys = 10;
constexpr int kPlayers = 50;

// environment and info stand before table because its initialiser takes them; members are built in
// the order they are declared.
struct Scene {
  Table::TableEnvironment environment;
  TableInfo info;
  Table::PlayTable table{&info, environment};
  Rv::LoadRepository loads;
  std::vector<Rv::SharedPointer<Rv::EffectMaterial>> materials;
  std::vector<std::unique_ptr<Table::Light1>> lamps;
  std::vector<std::unique_ptr<Table::SimpleLightController>> controllers;
  std::vector<std::unique_ptr<Table::Rozir>> toys;
  // Pointers as addAnimationPlayer returns them; entry i belongs to node "p" + i.
  std::vector<Table::AnimationPlayer*> players;

  // Lamps take the form without samplers, toys the one with both.
  static Rv::SharedPointer<Rv::EffectMaterial> material(bool samplers) {
    Rv::SharedPointer<Rv::EffectMaterial> m(new Rv::EffectMaterial);
    Rv::EffectMaterial::Parameter p;
    p.name = Rv::IString("additiveAmount");
    m->parameters.add(p);
    if (samplers) {
      // p is reused, so the type set here holds for both samplers, while additiveAmount was added
      // earlier with the default type.
      p.type = Rv::EffectMaterial::kTexture;
      p.name = Rv::IString("textureSampler");
      m->parameters.add(p);
      p.name = Rv::IString("texture2Sampler");
      m->parameters.add(p);
    }
    return m;
  }

  // False with a message when the scene could not be made.
  bool build(std::string& error) {
    rvtest::registerTestMaterial();
    Rv::TypeInfo::update();
    std::string text = "material m raw 0x5FF0 data 07000000\nnode root {\n";
    for (int i = 0; i < kLamps; ++i) {
      // The lamps run along x from 0 to 0.995, and z starts again every 37 lamps: lamp 40 stands
      // at x 0.2 and z 0.009 (40 % 37 is 3).
      text += "  node lamp" + std::to_string(i) + " {\n    translate " + std::to_string(0.005 * i) + " 0 " +
              std::to_string(0.003 * (i % 37)) + "\n  }\n";
    }
    for (int i = 0; i < kPlayers; ++i) text += "  node p" + std::to_string(i) + " {\n  }\n";
    for (int t = 0; t < kToys; ++t) {
      // Each toy node gets a mesh, because build() later sets a material on the renderable of the
      // "_00" node.
      for (int n = 0; n < 2; ++n) text += "  node toy" + std::to_string(t) + "_0" + std::to_string(n) + " {\n    mesh floor.obj\n  }\n";
    }
    text += "  node floor {\n    mesh floor.obj\n    collision floor.obj material 2\n  }\n}\n";
    RvTools::ModelDescription model;
    // The file name is ignored: any file asked for is the same unit square in the xz plane, its
    // two triangles wound to face +y. Its usemtl name must match the material m declared in the
    // text.
    auto read = [](const std::string&, std::string& bytes) {
      bytes = "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nusemtl m\nf 1 3 2\nf 1 4 3\n";
      return true;
    };
    std::vector<u8> bytes;
    if (!RvTools::parseModelText(text, read, model, error) || !RvTools::writeModel(model, bytes, error)) return false;

    table.addToLoadRepository(loads, "table.rvm", "score.rvm", "gui/");
    for (int i = 0; i < kPlayers; ++i) players.push_back(table.addAnimationPlayer(("p" + std::to_string(i)).c_str()));
    Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
    if (!table.playfield().loadableLoad("table.rvm", in, nullptr)) {
      error = "playfield";
      return false;
    }
    for (int i = 0; i < kPlayers; ++i) {
      RvTools::RvaAnimation a;
      a.length = 100.0f;
      a.rate = 30.0f;
      a.addClip("run", 0.0f, 90.0f);
      // The channel is bound to the player's own node, so no two players drive the same one.
      a.addNamedNode(0x200000, "p" + std::to_string(i), 12, RvTools::RvaChannel::linearFloat({{0, 0}, {100, 1}}));
      std::vector<u8> anim;
      if (!RvTools::writeRva(a, anim, error)) return false;
      Rv::MemoryInputStream ain(anim.data(), s32(anim.size()));
      players[size_t(i)]->animation().loadableLoad("p.rva", ain, nullptr);
    }
    for (int i = 0; i < kLamps; ++i) {
      materials.push_back(material(false));
      lamps.push_back(std::make_unique<Table::Light1>());
      lamps.back()->setMaterial(*materials.back());
      // The lookup needs the playfield to be loaded already.
      lamps.back()->setNode(table.playfield().findSpaceByName(("lamp" + std::to_string(i)).c_str()));
      lamps.back()->setFadeRates(20.0f, 10.0f);
      table.add(*lamps.back());
    }
    for (int c = 0; c < kControllers; ++c) {
      controllers.push_back(std::make_unique<Table::SimpleLightController>());
      Table::SimpleLightController& ctl = *controllers.back();
      // The step is 10, so controller 3 takes lamps 3, 13, 23 and so on, and controller 13 takes
      // 13, 23 and so on. Lamps from 10 up thus have two controllers, the first ten only one.
      for (int i = c; i < kLamps; i += kControllers / 2) ctl.lights.add(lamps[size_t(i)].get());
      ctl.initialize();
      // Controllers sharing lamps are 10 apart and 10 % 3 is 1, so their priorities differ:
      // controller 3 has 0, controller 13 has 1.
      ctl.priority = c % 3;
      table.add(ctl);
    }
    for (int t = 0; t < kToys; ++t) {
      toys.push_back(std::make_unique<Table::Rozir>());
      Table::Rozir& toy = *toys.back();
      materials.push_back(material(true));
      table.playfield()
          .findSpaceByName(("toy" + std::to_string(t) + "_00").c_str())
          ->renderable()
          ->surface(0)
          ->setMaterial(*materials.back());
      table.add(toy);
      // The base name and the count of 2 stand for the nodes written above, such as toy3_00 and
      // toy3_01.
      toy.addGeometry(("toy" + std::to_string(t)).c_str(), 2, 8.0f, 24.0f, true);
      for (int f = 0; f < 6; ++f) toy.addForeground(("toy_fg" + std::to_string(f) + ".rvt").c_str());
      for (int f = 0; f < 3; ++f) toy.addBackground(("toy_bg" + std::to_string(f) + ".rvt").c_str());
    }
    // The table binds its toys (a toy it cannot bind fails the load).
    table.initialize();
    if (table.loadFailed()) {
      error = table.loadFailure().data();
      return false;
    }
    start();
    return true;
  }

  // Every element running: running lights by index, radius and direction,
  // toys playing, players looping.
  void start() {
    for (int c = 0; c < kControllers; ++c) {
      Table::SimpleLightController& ctl = *controllers[size_t(c)];
      // The remainder that set the priority also picks the kind, so controllers of one kind share
      // a priority: seven by index, seven by radius, six by direction.
      switch (c % 3) {
        case 0: ctl.setRunningLight_idx(0.05f, 0.1f, -1, true, 0.02f, true); break;
        case 1: ctl.setRunningLight_radial(0.08f, 0.08f, -1, true, Rv::Point3_float(0.5f, 0, 0.05f), 2.0f, true); break;
        default: ctl.setRunningLight_linear(0.1f, 0.05f, 40, false, Rv::Vector3_float(1, 0, 0), -1.5f, false); break;
      }
    }
    for (auto& toy : toys) {
      toy->setVisibleGeometry(0);
      toy->play(0);
      toy->play(1);
    }
    for (int i = 0; i < kPlayers; ++i) {
      Table::AnimationPlayer& p = *players[size_t(i)];
      // Odd players run forwards and even ones backwards, so looping is exercised both ways. Clip
      // 0 is the "run" clip added in build().
      p.setSpeed(i % 2 ? 1.0f : -1.0f);
      p.playClip(0, 0.1f);
      p.setLoop(0.5f, 2.5f);
    }
  }

  // The result of process() is handed on to postProcess(), so the three calls must keep this
  // order.
  void frame(float dt) {
    table.preProcess(dt);
    const bool stepped = table.process(dt, 1.0f);
    table.postProcess(stepped, dt);
  }
};

}  // namespace hostelements
