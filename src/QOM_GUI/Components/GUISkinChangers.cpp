/*
 * Gives the menus a table's look: textures are cross-faded by weight, colours are moved at a
 * steady rate, and models are left to a holder object. The texture and colour changers collect
 * their materials in UpdateMaterials, and Process works on nothing but that collection. A load
 * runs through OnStartLoad, OnLoad and OnLoadFinished in that order; the first fixes the folder,
 * the colour targets or the holder, and textures gathered in the second come into use in the
 * third. Process then steps the materials towards their targets and stops writing once they
 * arrive.
 */
#include "QOM_GUI/Components/GUISkinChangers.h"

#include "GUI/GUILog.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/TableInfoHolder.h"

#include "rv/FileSystem.h"
#include "rv/String.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/Texture.h"
#include "rv/scene/Light.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace GUISkin {

s32 FindParameter(const Rv::EffectMaterial& material, const Rv::PureString& name) {
  for (s32 i = 0; i < material.parameters.count(); ++i) {
    if (material.parameters[i].name.view() == name) return i;
  }
  return -1;
}

namespace {

Rv::EffectMaterial* EffectMaterialAt(s32 i) {
  return dynamic_cast<Rv::EffectMaterial*>(Rv::materialRepository.material(i));
}

// Sets a numeric parameter's first value; true when it changed.
bool SetWeight(Rv::EffectMaterial& material, s32 index, f32 value) {
  f32& v = material.parameters[index].value[0];
  if (v == value) return false;
  v = value;
  material.instanceHashDirty = true;
  return true;
}

void SetTextureParameter(Rv::EffectMaterial& material, s32 index, Rv::Texture* texture) {
  if (material.parameters[index].texture.get() == texture) return;
  material.setParameterValue(index, texture);
}

}  // namespace
}  // namespace GUISkin

using namespace GUISkin;

// --- cGUISkinTextureChanger

GUI_REGISTER(cGUISkinTextureChanger, "cGUISkinTextureChanger") {
  GUI_PROP(FirstTexture);
  GUI_PROP(SecondTexture);
  GUI_PROP(ThirdTexture);
  GUI_PROP(FirstTextureW);
}

s32 cGUISkinTextureChanger::TextureParameter(s32 slot) const {
  return slot == 0 ? m_FirstTexture : slot == 1 ? m_SecondTexture : m_ThirdTexture;
}

Rv::PureString cGUISkinTextureChanger::FileName(const Rv::Texture& texture) {
  const Rv::PureString name = texture.m_name;
  const s32 slash = name.lastIndexOf('/');
  return slash < 0 ? name : Rv::PureString(name.data() + slash + 1, name.length() - slash - 1);
}

Rv::Texture* cGUISkinTextureChanger::SkinTexture(const Rv::PureString& fileName) const {
  // The binary search relies on OnLoad having sorted the names with the same comparison.
  // lower_bound stops at the first name not below fileName, so the equality test is what confirms
  // a hit. The index also serves m_Textures, which runs parallel to m_Names.
  auto it = std::lower_bound(m_Names.begin(), m_Names.end(), fileName,
                             [](const Rv::String& a, const Rv::PureString& b) { return Rv::PureString(a) < b; });
  if (it == m_Names.end() || Rv::PureString(*it) != fileName) return nullptr;
  return m_Textures[static_cast<size_t>(it - m_Names.begin())]->GetTexture();
}

// Rebuilds the nodes from the repository and starts each accepted material over at weights 1, 0, 0
// on its own texture, so a loaded skin fades in again from there. A reset works through the old
// nodes and therefore comes before the clear.
void cGUISkinTextureChanger::UpdateMaterials(bool reset) {
  if (reset) {
    for (sMaterialNode& node : m_Nodes) {
      SetTextureParameter(*node.material, m_SecondTexture, nullptr);
      SetTextureParameter(*node.material, m_ThirdTexture, nullptr);
    }
  }
  m_Nodes.clear();
  const s32 w = m_FirstTextureW;
  // Bounds over the parameter indices used below, checked before the first access. With the
  // defaults 4, 2, 3 and 5 they are 7 and 2, so a material needs at least 8 parameters.
  const s32 highest = std::max({m_FirstTexture, m_SecondTexture, m_ThirdTexture, w + 2});
  const s32 lowest = std::min({m_FirstTexture, m_SecondTexture, m_ThirdTexture, w});
  for (s32 i = 0; i < Rv::materialRepository.nNodes(); ++i) {
    Rv::EffectMaterial* material = EffectMaterialAt(i);
    if (!material) continue;
    auto& p = material->parameters;
    if (p.count() <= 7 || lowest < 0 || highest >= p.count()) continue;
    if (p[w + 2].name.view() != Rv::PureString("tw3")) continue;
    if (p[m_FirstTexture].type != Rv::EffectMaterial::kTexture || p[m_SecondTexture].type != Rv::EffectMaterial::kTexture ||
        p[m_ThirdTexture].type != Rv::EffectMaterial::kTexture) {
      continue;
    }
    Rv::Texture* own = p[m_FirstTexture].texture.get();
    if (!own) continue;
    // Filling the spare slots with the own texture also takes an earlier skin texture out of them.
    // UpdateMaterialNodes would otherwise find it there and count it as already placed.
    SetTextureParameter(*material, m_SecondTexture, own);
    SetTextureParameter(*material, m_ThirdTexture, own);
    SetWeight(*material, w, 1.0f);
    SetWeight(*material, w + 1, 0.0f);
    SetWeight(*material, w + 2, 0.0f);
    sMaterialNode& node = m_Nodes.emplace_back();
    node.material = material;
    node.slots[0] = own;
  }
  UpdateMaterialNodes();
}

// Chooses a target slot for each node from the current texture set and restarts the fade. The
// target stays 0 when no skin texture fits, which is how a material returns to its own look. Apart
// from a newly filled slot, weights are left alone, so a change in mid-fade carries on from the
// present blend.
void cGUISkinTextureChanger::UpdateMaterialNodes() {
  for (sMaterialNode& node : m_Nodes) {
    node.targetSlot = 0;
    node.doneMask = 0;
    if (m_Textures.empty()) continue;
    Rv::EffectMaterial& material = *node.material;
    if (!material.parameters[m_FirstTexture].texture || !node.slots[0]) continue;
    Rv::Texture* skin = SkinTexture(FileName(*node.slots[0]));
    if (!skin) continue;
    bool placed = false;
    for (u8 slot = 0; slot < 3 && !placed; ++slot) {
      if (material.parameters[TextureParameter(slot)].texture.get() == skin) {
        node.targetSlot = slot;
        placed = true;
      }
    }
    if (placed) continue;
    const s32 w = m_FirstTextureW;
    // Takes the spare slot with the lower weight, where a new texture disturbs the picture less:
    // 0.7 in slot 1 and 0.1 in slot 2 give slot 2, and equal weights give slot 1. Slot 0 keeps the
    // own texture.
    const u8 free = material.parameters[w + 1].value[0] > material.parameters[w + 2].value[0] ? 2 : 1;
    SetTextureParameter(material, TextureParameter(free), skin);
    SetWeight(material, w + free, 0.0f);
    node.slots[free] = skin;
    node.targetSlot = free;
  }
  m_Fading = true;
}

void cGUISkinTextureChanger::Process(f32) {
  if (!m_Fading) return;
  m_Fading = false;
  const s32 w = m_FirstTextureW;
  const bool settled = gGUISkinHandler.IsGuiSkinChangePrepared();
  for (sMaterialNode& node : m_Nodes) {
    if (node.doneMask == 7) continue;
    Rv::EffectMaterial& material = *node.material;
    for (s32 j = 0; j < 3; ++j) {
      const u8 bit = static_cast<u8>(1u << j);
      if (node.doneMask & bit) continue;
      f32 weight = material.parameters[w + j].value[0];
      // A weight is done only when a step passes its end: from 0 the target is at about 0.99 after
      // 33 steps, and the 34th gives 1.02, cut to 1. One bit per slot lets a weight that started
      // nearer its end stop while the others go on.
      if (j == node.targetSlot) {
        weight += kStep;
        if (weight > 1.0f) {
          weight = 1.0f;
          node.doneMask |= bit;
        }
      } else {
        weight -= kStep;
        if (weight < 0.0f) {
          weight = 0.0f;
          node.doneMask |= bit;
        }
      }
      SetWeight(material, w + j, weight);
    }
    if (node.doneMask != 7) {
      m_Fading = true;
      continue;
    }
    // The slots beside the target have weight 0 by now, so their texture can be replaced unseen.
    // The references in node.slots stay until IsGuiSkinChangePrepared returns true at this point
    // or ReleaseUnusedSlots drops them.
    for (s32 slot = 1; slot < 3; ++slot) {
      if (node.targetSlot == slot) continue;
      SetTextureParameter(material, TextureParameter(slot), node.slots[0].get());
      SetWeight(material, w + slot, 0.0f);
      if (settled) node.slots[slot] = nullptr;
    }
  }
  if (!m_Fading && !gGUISkinHandler.IsFlowChanging()) Rv::bitmapRepository.cleanup();
}

void cGUISkinTextureChanger::ReleaseUnusedSlots() {
  // Slot 0 is the material's own texture, which its FirstTexture parameter
  // holds anyway: it stays, as the name the next skin is matched by.
  for (sMaterialNode& node : m_Nodes) {
    if (node.doneMask != 7) continue;
    for (s32 slot = 1; slot < 3; ++slot) {
      if (slot != node.targetSlot) node.slots[slot] = nullptr;
    }
  }
}

void cGUISkinTextureChanger::OnStartLoad(s32 skin, Rv::LoadRepository&, Rv::FileSystem*) {
  SkinFolderOf(skin, m_Folder, "skin folder");
  ReleaseUnusedSlots();
}

// Fills only m_Loading and m_LoadingNames, so lookups use the old set until OnLoadFinished swaps
// the two. An empty folder name or a failed listing gives an empty set, and with it a fade back to
// the own textures.
void cGUISkinTextureChanger::OnLoad(Rv::LoadRepository&, Rv::FileSystem* fs) {
  m_Loading.clear();
  m_LoadingNames.clear();
  if (m_Folder.count() == 0) return;
  if (!fs) fs = Rv::fileSystem;
  Rv::DynamicArray<Rv::String> list;
  if (!fs || fs->getFileList(m_Folder.view(), list, 1) != 0) list.removeAll();
  std::vector<std::pair<Rv::String, Rv::String>> files;  // file name, path
  for (const Rv::String& entry : list) {
    Rv::PureString name = entry;
    if (name.length() > 0 && name.data()[0] == '\\') name = Rv::PureString(name.data() + 1, name.length() - 1);
    if (name.length() > 0 && name.data()[0] == '/') name = Rv::PureString(name.data() + 1, name.length() - 1);
    if (!name.endsWith(Rv::PureString(".rvt"))) continue;
    Rv::String path;
    path.format("%n%n", m_Folder.view(), name);
    const s32 slash = name.lastIndexOf('/');
    files.emplace_back(Rv::String(slash < 0 ? name : Rv::PureString(name.data() + slash + 1, name.length() - slash - 1)),
                       path);
  }
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return Rv::PureString(a.first) < Rv::PureString(b.first); });
  for (const auto& [name, path] : files) {
    auto texture = std::make_unique<cGUIRVTexture>();
    texture->Create(path, false);
    m_Loading.push_back(std::move(texture));
    m_LoadingNames.push_back(name);
  }
}

void cGUISkinTextureChanger::OnLoadFinished(s32) {
  Rv::bitmapRepository.updateBitmapManagers();
  Rv::materialRepository.updateMaterialManagers();
  // After the swap m_Loading holds the previous skin's set, which the clear below destroys. Nodes
  // that still show one of its textures have their own reference to it.
  m_Textures.swap(m_Loading);
  m_Names.swap(m_LoadingNames);
  for (auto& texture : m_Textures) texture->Upload();
  m_Loading.clear();
  m_LoadingNames.clear();
  // Has to come before UpdateMaterialNodes, which zeroes doneMask; with that gone, each node would
  // count as still fading and keep its references.
  ReleaseUnusedSlots();
  UpdateMaterialNodes();
}

// --- cGUISkinColorChanger

GUI_REGISTER(cGUISkinColorChanger, "cGUISkinColorChanger") {
  r.Setter("DefaultColor1", &Self::SetDefaultColor1);
  r.Setter("DefaultColor2", &Self::SetDefaultColor2);
}

cGUISkinColorChanger::Rgb cGUISkinColorChanger::FromRgb(s64 value) {
  const u32 v = static_cast<u32>(value) & 0xFFFFFFu;
  return Rgb{static_cast<f32>((v >> 16) & 0xFF) / 255.0f, static_cast<f32>((v >> 8) & 0xFF) / 255.0f,
             static_cast<f32>(v & 0xFF) / 255.0f};
}

void cGUISkinColorChanger::Initialize() {
  m_Current1 = m_Target1 = m_Default1;
  m_Current2 = m_Target2 = m_Default2;
  m_Written = false;
}

void cGUISkinColorChanger::UpdateMaterials(bool) {
  m_Materials.removeAll();
  m_Lights.removeAll();
  // Makes the next Process write the current colours even when neither is moving, since newly
  // collected materials may not have received them yet.
  m_Written = false;
  for (s32 i = 0; i < Rv::materialRepository.nNodes(); ++i) {
    Rv::EffectMaterial* material = EffectMaterialAt(i);
    if (!material) continue;
    const Rv::PureString name = material->name.view();
    if (name.startsWith(Rv::PureString("gui_skin_lamp"))) {
      for (const auto& parameter : material->parameters) {
        if (parameter.type != Rv::EffectMaterial::kLightColorScaled) continue;
        auto* light = const_cast<Rv::Fp::DirectionalLight*>(dynamic_cast<const Rv::Fp::DirectionalLight*>(parameter.node));
        if (!light) continue;
        bool known = false;
        // Lamp materials can share a light, which is listed once. The list holds plain pointers,
        // so the lights must outlive it or be collected again.
        for (Rv::Fp::DirectionalLight* l : m_Lights) known = known || l == light;
        if (!known) m_Lights.add(light);
      }
    } else if (name == Rv::PureString("gui_table_icon_back")) {
      continue;
    }
    const s32 c1 = FindParameter(*material, Rv::PureString("skinColor1"));
    const s32 c2 = FindParameter(*material, Rv::PureString("skinColor2"));
    if (c1 >= 0 || c2 >= 0) m_Materials.add(MaterialNode{material, c1, c2});
  }
}

// A skin without a table, -1 included, aims at the defaults. Only the targets change here; Process
// makes the transition from whatever colour is current.
void cGUISkinColorChanger::SetTargets(s32 skin) {
  Rv::SharedPointer<cTableInfoBase> table = TableOf(skin);
  if (!table) {
    m_Target1 = m_Default1;
    m_Target2 = m_Default2;
    return;
  }
  const f32* c1 = table->GetSkinColor1();
  const f32* c2 = table->GetSkinColor2();
  m_Target1 = Rgb{c1[0], c1[1], c1[2]};
  m_Target2 = Rgb{c2[0], c2[1], c2[2]};
}

bool cGUISkinColorChanger::Move(Rgb& current, const Rgb& target, f32 dt) {
  f32* c[3] = {&current.r, &current.g, &current.b};
  const f32 t[3] = {target.r, target.g, target.b};
  f32 d = 0;
  for (s32 i = 0; i < 3; ++i) d = std::max(d, std::fabs(t[i] - *c[i]));
  if (d < 0.001f) return false;
  for (s32 i = 0; i < 3; ++i) {
    const f32 difference = t[i] - *c[i];
    // Scaling by the largest difference makes the channels arrive together. With differences 0.5,
    // 0.25 and 0 and a dt of 0.1 the steps are 0.1, 0.05 and 0, so both moving channels need about
    // five calls. The 0.001 limit above keeps d away from zero.
    const f32 step = dt * difference / d;
    *c[i] = std::fabs(step) >= std::fabs(difference) ? t[i] : *c[i] + step;
  }
  return true;
}

void cGUISkinColorChanger::Process(f32 dt) {
  const bool moved1 = Move(m_Current1, m_Target1, dt);
  const bool moved2 = Move(m_Current2, m_Target2, dt);
  if (!moved1 && !moved2 && m_Written) return;
  m_Written = true;
  const auto write = [](Rv::EffectMaterial& material, s32 index, const Rgb& colour) {
    if (index < 0) return;
    f32* v = material.parameters[index].value;
    if (v[0] == colour.r && v[1] == colour.g && v[2] == colour.b) return;
    v[0] = colour.r;
    v[1] = colour.g;
    v[2] = colour.b;
    material.instanceHashDirty = true;
  };
  for (MaterialNode& node : m_Materials) {
    write(*node.material, node.color1, m_Current1);
    write(*node.material, node.color2, m_Current2);
  }
  for (Rv::Fp::DirectionalLight* light : m_Lights) {
    light->colour1.red = m_Current2.r;
    light->colour1.green = m_Current2.g;
    light->colour1.blue = m_Current2.b;
  }
}

// --- cGUISkinModelHolder, cGUISkinModelChanger

GUI_REGISTER(cGUISkinModelHolder, "cGUISkinModelHolder") {}

GUI_REGISTER(cGUISkinModelChanger, "cGUISkinModelChanger") { r.Setter("Holder", &Self::SetHolder); }

// The class is cleared first, so a rejected name also removes one set earlier, and OnStartLoad
// then creates no holder.
void cGUISkinModelChanger::SetHolder(const Rv::PureString& name) {
  m_HolderClass = nullptr;
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(name);
  if (!rti || !rti->IsCreatable() || !rti->IsInstanceOf(&cGUISkinModelHolder::s_ClassRTI)) {
    GUI::log_gui.write(Rv::logError, "skins: the model holder class '%n' is unknown or no model holder; no models change",
                       name);
    return;
  }
  m_HolderClass = rti;
}

// Each load gets a fresh holder. The old one is let go before the early returns, so a skin without
// a folder ends with none and the forwarding methods below do nothing.
void cGUISkinModelChanger::OnStartLoad(s32 skin, Rv::LoadRepository& repository, Rv::FileSystem* fs) {
  m_Holder = nullptr;
  if (skin == -1 || !m_HolderClass) return;
  Rv::EmbeddedString<1024> folder;
  SkinFolderOf(skin, folder, "skin folder");
  if (folder.count() == 0) return;
  cObjectPtr object = m_HolderClass->CreateObject();
  auto* holder = object.GetInterface<cGUISkinModelHolder>();
  // No shared pointer owns the object yet, so it has to be deleted by hand here.
  if (!holder) {
    object.Delete();
    return;
  }
  m_Holder = holder;
  holder->OnStartLoad(skin, repository, fs);
}

void cGUISkinModelChanger::OnLoad(Rv::LoadRepository& repository, Rv::FileSystem* fs) {
  if (m_Holder) m_Holder->OnLoad(repository, fs);
}

void cGUISkinModelChanger::OnLoadFinished(s32 skin) {
  if (m_Holder) m_Holder->OnLoadFinished(skin);
}

void cGUISkinModelChanger::OnRefreshSkin(s32 skin) {
  if (m_Holder) m_Holder->OnRefreshSkin(skin);
}
