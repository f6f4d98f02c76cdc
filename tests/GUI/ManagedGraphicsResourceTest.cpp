// Managed graphics resources: uploads and removals happen once each, so a
// lost context is restored by uploading the list again; the list itself.
#include "GUI/GUIManagedGraphicsResource.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/SharedPointer.h"
#include "support/GlCallRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A resource holding one small registered texture.
class TextureResource : public cGUIManagedGraphicsResource {
 public:
  // The texture is registered here and unregistered in the destructor, so the repository entry
  // lasts exactly as long as the resource.
  TextureResource() : m_Texture(new Rv::PlaneTexture()) {
    m_Texture->createPixels(4, 4, Rv::PixelFormat::R8G8B8A8, 1);
    Rv::bitmapRepository.add(*m_Texture, true);
  }
  ~TextureResource() override { Rv::bitmapRepository.remove(*m_Texture); }
  int uploads = 0;
  int removals = 0;

 protected:
  // The counters sit in the hooks, not in the public calls, so they show how often the base class
  // really let an upload or removal through.
  void OnUpload(Rv::GraphicsContext& context) override {
    ++uploads;
    m_Texture->upload(context, false);
  }
  void OnRemoveFrom(Rv::GraphicsContext& context) override {
    ++removals;
    m_Texture->removeFrom(context);
  }

 private:
  Rv::SharedPointer<Rv::PlaneTexture> m_Texture;
};

class ManagedResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.open()) << m_window.error();
    // The context gets its GL functions from the recorder, which is how the tests count calls; the
    // clear that follows drops those made during construction.
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    m_recorder.clear();
  }
  Rv::Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  // Built from the three members above and declared last, so it is destroyed before them.
  std::unique_ptr<Rv::GraphicsContext> m_context;
};

TEST_F(ManagedResourceTest, UploadOnceRemoveOnceRestoreAfterRemoval) {
  TextureResource a;
  TextureResource b;
  cGUIManagedGraphicsResourceHandler handler;
  handler.Add(a);
  handler.Add(b);
  // `a` is uploaded on its own first, so the first pass over the list has only `b` left to do and
  // the second has nothing: two textures in total, not five.
  EXPECT_TRUE(a.Upload(*m_context));
  handler.Upload(*m_context);
  handler.Upload(*m_context);
  EXPECT_EQ(m_recorder.count("genTextures"), 2u);
  EXPECT_EQ(m_recorder.count("texImage2D"), 2u);
  EXPECT_EQ(a.uploads, 1);
  EXPECT_EQ(b.uploads, 1);
  EXPECT_TRUE(a.IsUploaded());

  // The context goes: everything is removed once, a second removal does
  // nothing, and one upload of the list brings it all back.
  m_recorder.clear();
  // The result is false whether or not there was something to remove, so the proof lies in the
  // counter and the two recorded deletions.
  EXPECT_FALSE(a.RemoveFrom(*m_context));
  EXPECT_FALSE(a.RemoveFrom(*m_context));
  b.RemoveFrom(*m_context);
  EXPECT_EQ(m_recorder.count("deleteTextures"), 2u);
  EXPECT_EQ(a.removals, 1);
  EXPECT_FALSE(a.IsUploaded());
  m_recorder.clear();
  handler.Upload(*m_context);
  EXPECT_EQ(m_recorder.count("genTextures"), 2u);
  EXPECT_EQ(m_recorder.count("texImage2D"), 2u);
  EXPECT_TRUE(a.IsUploaded() && b.IsUploaded());
  a.RemoveFrom(*m_context);
  b.RemoveFrom(*m_context);
}

TEST(ManagedResourceList, AddAndRemoveKeepTheEnds) {
  struct Plain : cGUIManagedGraphicsResource {
    void OnUpload(Rv::GraphicsContext&) override {}
    void OnRemoveFrom(Rv::GraphicsContext&) override {}
  };
  // Walks the list from both ends and compares, so a wrong back link fails even when the forward
  // order is right.
  auto order = [](const cGUIManagedGraphicsResourceHandler& h) {
    std::vector<const cGUIManagedGraphicsResource*> forward;
    for (const cGUIManagedGraphicsResource* r = h.first(); r; r = r->next()) forward.push_back(r);
    std::vector<const cGUIManagedGraphicsResource*> backward;
    for (const cGUIManagedGraphicsResource* r = h.last(); r; r = r->previous()) backward.insert(backward.begin(), r);
    EXPECT_EQ(forward, backward);
    return forward;
  };
  Plain a, b, c;
  cGUIManagedGraphicsResourceHandler handler;
  handler.Add(a);
  // Removing the sole element has to reset both ends.
  handler.Remove(a);  // the only one
  EXPECT_TRUE(handler.isEmpty());
  EXPECT_EQ(handler.last(), nullptr);
  handler.Add(a);
  handler.Add(b);
  handler.Add(c);
  // `b` keeps its middle place instead of moving behind `c`.
  handler.Add(b);  // already there: stays
  using V = std::vector<const cGUIManagedGraphicsResource*>;
  EXPECT_EQ(order(handler), (V{&a, &b, &c}));
  handler.Remove(a);  // the first
  EXPECT_EQ(handler.first(), &b);
  handler.Remove(c);  // the last
  EXPECT_EQ(handler.last(), &b);
  handler.Remove(c);  // not in the list any more
  EXPECT_EQ(order(handler), (V{&b}));
  {
    // The inner block makes `d` die while the list is still in use, so its destructor must unlink
    // it and make `b` the last element again.
    Plain d;
    handler.Add(d);
    EXPECT_EQ(order(handler), (V{&b, &d}));
  }  // a destroyed resource leaves its list
  EXPECT_EQ(order(handler), (V{&b}));
  cGUIManagedGraphicsResourceHandler other;
  // A resource belongs to one list at a time, so adding it here takes it out of `handler`.
  other.Add(b);  // moves
  EXPECT_TRUE(handler.isEmpty());
  EXPECT_EQ(other.first(), &b);
}

}  // namespace
