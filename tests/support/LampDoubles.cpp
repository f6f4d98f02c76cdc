/*
 * Everything the table needs is generated in memory: a playfield model is written out as text,
 * converted to bytes and loaded by the host, and a skeleton text is parsed into engine objects.
 * Callers run buildModel, then parse, then initialize; after that, frame steps both the engine's
 * queues and the host's lamps. saveState and loadState carry the engine's and the host's records
 * in one string, with the engine part's length in front.
 */
#include "support/LampDoubles.h"

#include "support/MaterialDoubles.h"
#include "support/ModelFiles.h"
#include "support/TestStreams.h"

#include "lib/ModelWriter.h"

#include "Engine/DataBufferIOHandler.h"

#include "rv/MemoryInputStream.h"
#include "rv/TypeInfo.h"

#include <fstream>
#include <map>
#include <sstream>

namespace rvtest {

LampTable::LampTable(s32 dataVersion) : VTEngine(64, dataVersion) { SetSaveVersion(16); }

// The geometry goes while host and registry still exist; as members they are destroyed before the
// VTEngine base is.
LampTable::~LampTable() { DestroyGeometry(); }

namespace {
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

bool LampTable::buildModel(const std::vector<LampNode>& nodes, const std::string& materials,
                           const std::vector<std::pair<std::string, std::string>>& effects,
                           const std::string& moreNodes) {
  registerTestMaterial();
  Rv::TypeInfo::update();
  std::string text = "material m raw 0x5FF0 data 07000000\n" + materials + "node root {\n";
  std::map<std::string, std::string> files;
  for (const LampNode& n : nodes) {
    // to_string writes six decimals, so an x of 0.05 becomes 0.050000 and anything finer is
    // rounded away.
    text += "  node " + n.name + " {\n    translate " + std::to_string(n.position.x) + " " +
            std::to_string(n.position.y) + " " + std::to_string(n.position.z) + "\n";
    if (!n.material.empty()) {
      const std::string obj = n.name + ".obj";
      files[obj] = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl " + n.material + "\nf 1 2 3\n";
      text += "    mesh " + obj + "\n";
    }
    text += "  }\n";
  }
  text += moreNodes + "}\n";
  for (const auto& [name, path] : effects) files[name] = readText(path);
  RvTools::ModelDescription model;
  std::string error;
  std::vector<u8> bytes;
  // writeModel runs only on a model that parsed, so error holds the message of whichever step
  // failed. A refusal by the host's load below leaves modelError as it was.
  if (!RvTools::parseModelText(text, modelFilesReader(files), model, error) || !RvTools::writeModel(model, bytes, error)) {
    modelError = error;
    return false;
  }
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  return host.playfield().loadableLoad(Rv::PureString("table.rvm"), in, nullptr);
}

bool LampTable::parse(const std::vector<std::string>& classes, const std::string& lines) {
  std::string text = "setupTypeTable([\n";
  for (const std::string& c : classes) text += "    \"" + c + "\",\n";
  text += "])\nbd = Test\n" + lines;
  Rv::MemoryInputStream in(text.data(), s32(text.size()));
  return ParseTxt(in, true);
}

void LampTable::initialize() {
  AddToLoadRepository("", "");
  PreInitialize();
  InitializeGeometry();
  Initialize();
  registry.InitAllCtrl1();
  PostInitialize();
  // The objects' reset; the registry's All controller waits for the first
  // frame.
  VTEngine::Reset();
  firstFrame = true;
}

void LampTable::Reset() {
  // firstFrame is left alone, so a reset before the first frame still lets that frame run
  // InitAllCtrl2.
  registry.ResetAll();
  VTEngine::Reset();
}

void LampTable::frame(f32 dt) {
  if (firstFrame) registry.InitAllCtrl2();
  firstFrame = false;
  SetTime(GetTime() + dt);
  for (s32 queue : {4, 0, 2, 3}) ProcessQueue(queue, dt);
  for (::Table::Processable* p : host.lamps()) p->process(dt);
}

std::string LampTable::hostState() const {
  StringOutputStream out;
  for (::Table::Processable* p : host.lamps()) p->saveState(out);
  return out.text();
}

std::string LampTable::saveState() {
  std::vector<u8> engine(1 << 16);
  DataBufferIOHandler out(engine.data(), s32(engine.size()));
  if (!Save(out, true)) return std::string();
  const u32 n = u32(out.GetPosition());
  std::string state(4, '\0');
  // Low byte first, whatever the machine's byte order: a length of 0x1234 is stored as 34 12 00
  // 00.
  for (int i = 0; i < 4; ++i) state[size_t(i)] = char(n >> (8 * i));
  return state + std::string(reinterpret_cast<const char*>(engine.data()), n) + hostState();
}

bool LampTable::loadState(const std::string& state) {
  if (state.size() < 4) return false;
  u32 n = 0;
  for (int i = 0; i < 4; ++i) n |= u32(u8(state[size_t(i)])) << (8 * i);
  // The subtraction cannot wrap after the check for four bytes. With 10 bytes in all, a length of
  // 6 leaves an empty host part and 7 is refused.
  if (state.size() - 4 < n) return false;
  const std::string hostPart = state.substr(4 + n);
  Rv::MemoryInputStream in(hostPart.data(), s32(hostPart.size()));
  // Each lamp or controller reads on from where the one before it stopped, so the list must have
  // the order it had when saved.
  for (::Table::Processable* p : host.lamps()) p->loadState(in);
  std::vector<u8> engine(state.begin() + 4, state.begin() + 4 + n);
  DataBufferIOHandler io(engine.data(), s32(engine.size()));
  if (!Load(io, true, true)) return false;
  // The restored host state holds the All controller's.
  firstFrame = false;
  return true;
}

bool LampTable::call(VTTarget* object, const char* slot, const void* value) {
  // A null object gets the same -1 as an unknown slot, so one check covers both.
  const s32 i = object ? object->FindSlot(Rv::PureString(slot)) : -1;
  if (i < 0) return false;
  object->GetDesc()->slots[i].setter._Call(object, value);
  return true;
}

}  // namespace rvtest
