// The shell's skin glue and the GUI graphics library: once the skin handler
// is initialised, a model copy the library makes after a skin change
// carries the skin's materials, and PostInitialize applies them again. The
// skin handler is a recording one behind Game::services.gui that writes
// its colour into every registered material with "skinColor1".
#include "GUI/Graphics/GuiGraphicsRig.h"

#include "Game/DisplayManager.h"
#include "Game/Services.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Model.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingSkin : public Game::GuiServices {
 public:
  void skinInitialize(const Rv::PureString& path) override { calls.push_back("initialize " + std::string(path.data(), std::size_t(path.length()))); }
  void skinUpdateMaterials(bool reset) override {
    calls.push_back(reset ? "update reset" : "update");
    for (s32 i = 0; i < Rv::materialRepository.nNodes(); ++i) {
      Rv::Material* material = Rv::materialRepository.material(i);
      if (!material || !material->isKindOf<Rv::EffectMaterial>()) continue;
      auto* effect = static_cast<Rv::EffectMaterial*>(material);
      for (Rv::EffectMaterial::Parameter& p : effect->parameters) {
        if (p.name == Rv::PureString("skinColor1")) p.value[0] = colour;
      }
    }
  }
  Rv::String configPath() override { return Rv::String("gui/"); }

  float colour = 0;
  std::vector<std::string> calls;
};

class GuiSkinGlue : public rvtest::GuiGraphicsRig {
 protected:
  void SetUp() override {
    GuiGraphicsRig::SetUp();
    cGraphicsLib::SetSkinMaterialsHook(nullptr);
    Game::services.gui = &m_skin;
  }
  void TearDown() override {
    cGraphicsLib::SetSkinMaterialsHook(nullptr);
    Game::resetServices();
    GuiGraphicsRig::TearDown();
  }
  static float skinColour(const cGraphicsLib::sModelRef& ref) {
    Rv::Fp::Space* plane = ref.m_Resource->GetModel().findSpaceByName(Rv::PureString("plane"));
    auto* material = static_cast<Rv::EffectMaterial*>(plane->renderable()->surface(0)->material());
    return material->parameters[material->getParameterIndexByName(Rv::PureString("skinColor1"))].value[0];
  }

  RecordingSkin m_skin;
};

TEST_F(GuiSkinGlue, ACopyMadeAfterASkinChangeCarriesTheSkinsMaterials) {
  preInit("Models = [ { File = button.rvm CopyFlags = 1 CopyMaterial = 1 NoReload = 0 } ]");
  m_lib->Initialize(false);
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  m_lib->Upload();
  // Without a skin handler nothing is applied.
  m_lib->PostInitialize();
  EXPECT_TRUE(m_skin.calls.empty());

  guiSkinInitialize();
  ASSERT_EQ(m_skin.calls.size(), 2u);
  EXPECT_EQ(m_skin.calls[0], "initialize gui/skin_handlers.cfg");
  m_skin.colour = 0.25f;
  m_lib->PostInitialize();
  EXPECT_EQ(m_skin.calls.size(), 3u);
  const cGraphicsLib::sModelRef pooled = m_lib->GetModel(0);
  EXPECT_EQ(skinColour(pooled), 0.25f);
  EXPECT_EQ(m_skin.calls.size(), 3u);

  // The skin changes; the next copy is made from the prototype and then
  // takes the new skin.
  m_skin.colour = 0.75f;
  const cGraphicsLib::sModelRef copy = m_lib->GetModel(0);
  ASSERT_NE(copy.m_Resource, pooled.m_Resource);
  EXPECT_EQ(m_skin.calls.size(), 4u);
  EXPECT_EQ(m_skin.calls.back(), "update reset");
  EXPECT_EQ(skinColour(copy), 0.75f);
}

}  // namespace
