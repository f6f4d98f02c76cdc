// GUI texture handles: the path rule, shared registry entries and when they
// go, deferred loading, the missing texture, uploads before and after the
// GUI is initialised, copies, run-time textures, the planes' samplers, and
// the pixels on the context against ImageMagick's decoding of the PNG.
#include "GUI/Graphics/GuiGraphicsRig.h"

#include "GUI/GUIRVTexture.h"
#include "support/HeadlessGl.h"

#include "rv/UploadRepository.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Model.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::GuiGraphicsRig;

// Names are registered under their full path, so the tests look entries up by path and compare
// them with what a handle answers. Three states recur: index -1 is a handle without an entry, 0 is
// the missing texture's entry, and above 0 is an entry of its own.
class GuiTexture : public GuiGraphicsRig {
 protected:
  std::string gfx(const std::string& name) const { return dir() + "/gfx/" + name; }
  // Goes from path to index to texture, so a non-null answer shows both that the entry is still
  // there and that its texture is loaded.
  Rv::Texture* registered(const std::string& path) const {
    return Rv::bitmapRepository.texture(Rv::bitmapRepository.findTexture(view(path)));
  }
  // The model's prototype after a load (its textures loaded too).
  Rv::Fp::Model& button() {
    Rv::Config none;
    m_lib->PreInit(view(dir() + "/gfx/"), none);
    const s32 index = m_lib->FindModelNode(view("button.rvm"));
    // The node is looked up after PreInit has been given the folder, and the registry loads
    // textures after Initialize; before that last step the samplers could not be relied on to hold
    // a texture. The result refers to the node's own prototype, so what a test sets on it stays
    // set.
    m_lib->Initialize(false);
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    return m_lib->GetModelNode(index).m_Prototype->GetModel();
  }
  // Nothing is checked on the way: the node must exist and have a renderable whose surface 0
  // carries an EffectMaterial with a "textureSampler". The pointer returned holds no reference of
  // its own.
  static Rv::Texture* sampler(Rv::Fp::Model& model, const char* node) {
    auto* material = static_cast<Rv::EffectMaterial*>(
        model.findSpaceByName(Rv::PureString(node))->renderable()->surface(0)->material());
    const s32 p = material->getParameterIndexByName(Rv::PureString("textureSampler"));
    return material->parameters[p].texture.get();
  }
};

TEST_F(GuiTexture, NamesWithAPathSeparatorStandAsTheyAre) {
  struct Row {
    const char* name;
    std::string registered;
  };
  // A bar, a slash or a backslash each keeps the name unchanged, and the backslash is not turned
  // into a slash. Just the plain y.rvt gets the folder in front.
  const Row rows[] = {{"a|b.rvt", "a|b.rvt"}, {"x/y.rvt", "x/y.rvt"}, {"x\\y.rvt", "x\\y.rvt"},
                      {"y.rvt", dir() + "/gfx/y.rvt"}};
  for (const Row& row : rows) {
    cGUIRVTexture texture;
    // A deferred create makes the entry at once but opens no file, so these names need not exist
    // on disk.
    texture.Create(view(row.name), false);
    EXPECT_EQ(texture.GetTexture(), nullptr) << row.name;
    EXPECT_GT(texture.GetIndex(), 0) << row.name;
    EXPECT_EQ(Rv::bitmapRepository.findTexture(view(row.registered)), texture.GetIndex()) << row.name;
  }
}

TEST_F(GuiTexture, TwoHandlesShareAnEntryAndTheLastToGoTakesItOut) {
  auto first = std::make_unique<cGUIRVTexture>();
  auto second = std::make_unique<cGUIRVTexture>();
  first->Create(view("icon.rvt"), true);
  second->Create(view("icon.rvt"), true);
  ASSERT_NE(first->GetTexture(), nullptr);
  EXPECT_EQ(first->GetIndex(), second->GetIndex());
  EXPECT_EQ(first->GetTexture(), second->GetTexture());
  // One reference is the registry's and one belongs to each of the two handles.
  EXPECT_EQ(first->GetTexture()->referenceCount(), 3);
  first.reset();
  EXPECT_NE(registered(gfx("icon.rvt")), nullptr);
  // The first handle went through its destructor and this one goes through Destroy, so both ways
  // of letting go are covered.
  second->Destroy();
  EXPECT_EQ(second->GetIndex(), -1);
  EXPECT_EQ(Rv::bitmapRepository.findTexture(view(gfx("icon.rvt"))), -1);
}

TEST_F(GuiTexture, ADeferredCreateTakesTheTextureOnceTheRegistryLoadedIt) {
  cGUIRVTexture texture;
  texture.Create(view("other.rvt"), false);
  EXPECT_FALSE(texture.IsLoaded());
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  m_recorder.clear();
  // Nothing has asked the handle for its texture since the registry loaded it, so Upload itself
  // must fetch it by index before it can put it on the context.
  texture.Upload();
  EXPECT_EQ(texture.GetTexture(), Rv::bitmapRepository.texture(texture.GetIndex()));
  EXPECT_NE(texture.GetTexture(), nullptr);
  EXPECT_TRUE(texture.IsUploaded());
  EXPECT_TRUE(texture.IsRegistered());
  EXPECT_EQ(m_recorder.count("texImage2D"), 1u);
  texture.Upload();
  EXPECT_EQ(m_recorder.count("texImage2D"), 1u);
  texture.Destroy();
  EXPECT_FALSE(texture.IsRegistered());
  // Upload had put the handle on the library's list of managed resources; Destroy has to unlink
  // it, or the list would keep pointing at a handle that is gone.
  EXPECT_TRUE(m_lib->GetManagedResources().isEmpty());
}

TEST_F(GuiTexture, AFileThatCannotBeLoadedShowsAsTheMissingTexture) {
  cGUIRVTexture texture;
  texture.Create(view("none.rvt"), true);
  EXPECT_EQ(texture.GetIndex(), 0);
  EXPECT_EQ(texture.GetTexture(), static_cast<Rv::Texture*>(Rv::bitmapRepository.missingTexture()));
  EXPECT_EQ(logged("none.rvt' cannot be loaded").size(), 1u) << allLogged();
  // This name has separators, so it is taken without the folder. It too ends at index 0, but with
  // a different message from that of a file that fails to load.
  texture.Create(view("../gfx/icon.rvt"), true);
  EXPECT_EQ(texture.GetIndex(), 0);
  EXPECT_EQ(logged("is not opened").size(), 1u) << allLogged();
  // Entry 0 is shared by every failed load, so a handle letting go of it must not take it out as
  // it would an ordinary entry.
  texture.Destroy();
  EXPECT_NE(Rv::bitmapRepository.missingTexture(), nullptr);
  EXPECT_EQ(Rv::bitmapRepository.texture(0), static_cast<Rv::Texture*>(Rv::bitmapRepository.missingTexture()));
}

TEST_F(GuiTexture, BeforeTheGuiIsInitialisedUploadOnlyRegisters) {
  GUI::gGraphicsEnvironment.m_Initialised = false;
  cGUIRVTexture texture;
  texture.Create(view("icon.rvt"), true);
  texture.Upload();
  EXPECT_FALSE(texture.IsUploaded());
  EXPECT_TRUE(texture.IsRegistered());
  EXPECT_EQ(m_recorder.count("texImage2D"), 0u);
  // The next upload of the managed resources puts it on the context, and a
  // lost context takes it off and back on through the list.
  GUI::gGraphicsEnvironment.m_Initialised = true;
  m_lib->Upload();
  EXPECT_TRUE(texture.IsUploaded());
  EXPECT_EQ(m_recorder.count("texImage2D"), 1u);
  for (cGUIManagedGraphicsResource* r = m_lib->GetManagedResources().first(); r; r = r->next()) {
    // RemoveFrom takes the texture off the context but leaves the resource linked, so next() still
    // works here and the following Upload finds it again.
    r->RemoveFrom(*m_context);
  }
  EXPECT_FALSE(texture.IsUploaded());
  m_lib->Upload();
  EXPECT_TRUE(texture.IsUploaded());
  EXPECT_EQ(m_recorder.count("texImage2D"), 2u);
}

TEST_F(GuiTexture, ACopyOfAnUploadedHandleIsUploadedOnItsOwn) {
  cGUIRVTexture source;
  source.Create(view("icon.rvt"), true);
  source.Upload();
  {
    cGUIRVTexture copy(source);
    EXPECT_EQ(copy.GetTexture(), source.GetTexture());
    EXPECT_TRUE(copy.IsUploaded());
    EXPECT_TRUE(copy.IsRegistered());
    // The count is of contexts, not of handles: two uploaded handles on one context still make 1.
    EXPECT_EQ(source.GetTexture()->m_nContexts, 1);
  }
  // The copy has ended with its block, and neither the upload nor the entry went with it.
  EXPECT_TRUE(source.IsUploaded());
  EXPECT_NE(registered(gfx("icon.rvt")), nullptr);
  const GLuint name = m_context->bitmapManager().node(source.GetTexture()->m_index).m_glTexture;
  EXPECT_NE(name, 0u);
  // Create(other) takes the entry, not the upload.
  cGUIRVTexture other;
  other.Create(source);
  EXPECT_EQ(other.GetIndex(), source.GetIndex());
  EXPECT_FALSE(other.IsUploaded());
}

TEST_F(GuiTexture, ARunTimeTextureIsFollowedAndFetchedAgainAfterRemoval) {
  Rv::SharedPointer<TextureObject> picture(new TextureObject());
  cGUIRVTexture texture;
  texture.Set(picture);
  EXPECT_FALSE(texture.IsLoaded());
  auto* plane = new Rv::PlaneTexture();
  plane->createPixels(2, 2, Rv::PixelFormat::R8G8B8A8, 1);
  picture->SetTexture(plane);
  Rv::bitmapRepository.add(*plane, false);
  // Set by hand, as no upload happens here: for a run-time texture the handle answers with the
  // picture's flag.
  picture->m_Uploaded = true;
  EXPECT_TRUE(texture.IsLoaded());
  EXPECT_EQ(texture.GetTexture(), plane);
  EXPECT_TRUE(texture.IsUploaded());
  texture.RemoveFrom();
  EXPECT_FALSE(texture.IsUploaded());
  EXPECT_EQ(texture.GetTexture(), nullptr);
  // IsLoaded is what fetches the picture's texture again, so it has to come before the GetTexture
  // below; just above, GetTexture alone still gave null.
  EXPECT_TRUE(texture.IsLoaded());
  EXPECT_EQ(texture.GetTexture(), plane);
  // The handle's end leaves the picture's texture with the picture (and
  // the registry).
  texture.Destroy();
  // The two left are the picture's and the registry's.
  EXPECT_EQ(plane->referenceCount(), 2);
  EXPECT_EQ(Rv::bitmapRepository.texture(plane->m_index), plane);
  picture->DestroyTexture();
  EXPECT_EQ(picture->m_Texture, nullptr);
}

TEST_F(GuiTexture, PlanesLendAndTakeTheirSamplerAndOthersAreReportedOnce) {
  Rv::Fp::Model& model = button();
  Rv::Fp::Space* plane = model.findSpaceByName(view("plane"));
  Rv::Fp::Space* flat = model.findSpaceByName(view("flat"));
  ASSERT_NE(plane, nullptr);
  ASSERT_NE(flat, nullptr);
  Rv::Texture* own = sampler(model, "plane");
  ASSERT_NE(own, nullptr);

  cGUIRVTexture lent;
  lent.CreateRef(plane, 0);
  EXPECT_EQ(lent.GetTexture(), own);
  EXPECT_FALSE(lent.IsUploaded());

  cGUIRVTexture other;
  other.Create(view("other.rvt"), true);
  other.SetPlane(plane, 0);
  EXPECT_EQ(sampler(model, "plane"), other.GetTexture());

  cGUIRVTexture none;
  none.CreateRef(flat, 0);
  none.SetPlane(flat, 0);
  other.SetPlane(flat, 0);
  other.SetPlane(flat, 0);
  other.SetPlane(plane, 3);
  EXPECT_EQ(none.GetTexture(), nullptr);
  // The five calls above give two messages in all, so repeated calls stay quiet.
  EXPECT_EQ(logged("has no \"textureSampler\"").size(), 2u) << allLogged();
}

TEST_F(GuiTexture, ALentPlaneKeepsItsPixelsForTheNextMenuToUploadIt) {
  // A table's icon belongs to the catalogue: every main menu entered
  // uploads it again, after the last one took it off the context.
  cGUIRVTexture owner;
  owner.Create(view("icon.rvt"), true);
  auto* plane = dynamic_cast<Rv::PlaneTexture*>(owner.GetTexture());
  ASSERT_NE(plane, nullptr);
  const s32 size = plane->sizeInMainMemory();
  ASSERT_GT(size, 0);
  const bool freeing = GUI::gGraphicsEnvironment.m_FreeTexturesFromMainMemory;
  // Changed after the last ASSERT, so no early return can leave the setting altered for later
  // tests.
  GUI::gGraphicsEnvironment.m_FreeTexturesFromMainMemory = true;
  for (int menu = 0; menu < 2; ++menu) {
    cGUIRVTexture lent;
    lent.CreateRef(plane);
    EXPECT_TRUE(lent.IsUploaded()) << menu;
    // Had the first pass freed the pixels, the second would have nothing to upload.
    EXPECT_EQ(plane->sizeInMainMemory(), size) << menu;
  }
  // A texture of its own is freed once uploaded, as before.
  owner.Upload();
  EXPECT_EQ(plane->sizeInMainMemory(), 0);
  GUI::gGraphicsEnvironment.m_FreeTexturesFromMainMemory = freeing;
}

TEST_F(GuiTexture, UploadedPixelsAreImageMagicksDecodingOfThePng) {
  cGUIRVTexture texture;
  texture.Create(view("icon.rvt"), true);
  texture.Upload();
  ASSERT_TRUE(texture.IsUploaded());
  const GLuint name = m_context->bitmapManager().node(texture.GetIndex()).m_glTexture;
  ASSERT_NE(name, 0u);
  const std::vector<u8> onContext = rvtest::readTexturePixels(name, 4, 2);
  std::string reference;
  // The reference comes from the source PNG, not from the .rvt the handle loads. Raw RGBA output
  // has no header, so 4 x 2 pixels at 4 bytes make 32 bytes that compare directly.
  ASSERT_EQ(rvtest::runCommand("convert " + rvtest::shellQuote(dir() + "/src/icon.png") + " -depth 8 rgba:-",
                               reference),
            0);
  ASSERT_EQ(reference.size(), onContext.size());
  EXPECT_EQ(std::vector<u8>(reference.begin(), reference.end()), onContext);
}

}  // namespace
