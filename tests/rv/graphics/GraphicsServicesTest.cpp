// The rendering library's graphics services: unbinding goes to the real
// graphics context, textures and their main-memory size come from the
// texture registry.
#include "rv/graphics/GraphicsServices_Rendering.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/GlCallRecorder.h"

#include <gtest/gtest.h>

#include <memory>

TEST(GraphicsServices_Rendering, UnbindsTheContextAndServesTheTextureRegistry) {
  Rv::Platform::HeadlessGlContext window;
  ASSERT_TRUE(window.open()) << window.error();
  rvtest::GlCallRecorder recorder;
  Rv::Display display{Rv::DisplayConfig{16, 16}};
  Rv::GraphicsContext context(display, window, recorder.functions());
  Rv::GraphicsServices& services = Rv::graphicsServices_rendering;

  // Going through 0 and then 7 leaves 7 in the cache whatever it held before. No program 7 is
  // built; the test looks at recorded calls and the cached name, not at OpenGL's own state.
  context.useProgram(0);  // whatever the cache held
  context.useProgram(7);
  recorder.clear();
  services.unbind(context);
  EXPECT_EQ(recorder.lines(), (std::vector<std::string>{"useProgram(0)"}));
  EXPECT_EQ(context.currentProgram(), 0u);

  // The registry is global and may already hold textures, so sizes are compared with this starting
  // value.
  const s32 bytesBefore = services.texturesSizeInMainMemory();
  Rv::SharedPointer<Rv::PlaneTexture> texture(new Rv::PlaneTexture);
  ASSERT_TRUE(texture->createPixels(8, 4, Rv::PixelFormat::R8G8B8A8, 1));
  const s32 index = Rv::bitmapRepository.add(*texture, true);
  EXPECT_EQ(services.texture(index), texture.get());
  // -1 and nTextures() lie just outside the two ends of the valid range, and both give null.
  EXPECT_EQ(services.texture(-1), nullptr);
  EXPECT_EQ(services.texture(Rv::bitmapRepository.nTextures()), nullptr);
  // 8 * 4 pixels of four bytes add 128 bytes.
  EXPECT_EQ(services.texturesSizeInMainMemory(), bytesBefore + 8 * 4 * 4);
  services.updateBitmapManagers();
  EXPECT_TRUE(services.loadTextures_(nullptr, false));
  // The texture is still alive here, so the size falls because of its removal from the registry,
  // not its destruction.
  Rv::bitmapRepository.remove(*texture);
  EXPECT_EQ(services.texturesSizeInMainMemory(), bytesBefore);
}
