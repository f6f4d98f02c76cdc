// The view on a headless window: its frame buffer, presentation, resizing
// and touch bookkeeping.
#include "rv/graphics/EAGLView.h"

#include "platform/HeadlessGlContext.h"
#include "platform/Png.h"
#include "rv/graphics/GlFunctions.h"
#include "support/Command.h"
#include "support/GlCallRecorder.h"
#include "support/HeadlessGl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using Rv::Platform::HeadlessGlConfig;
using Rv::Platform::HeadlessGlContext;
using Rv::Platform::Touch;
using Rv::Platform::TouchPhase;

namespace {

struct ViewDeleter {
  void operator()(EAGLView* view) const { delete view; }
};
using ViewPtr = std::unique_ptr<EAGLView, ViewDeleter>;

class ViewTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE returns only from this helper, so a test runs on after a window fails to open. The
  // check on the view then stops it, because initWithFrame gives null without an open window.
  void open(HeadlessGlConfig config = HeadlessGlConfig()) { ASSERT_TRUE(m_window.open(config)) << m_window.error(); }
  HeadlessGlContext m_window;
};

// Positions are in points, the unit of the view's bounds, and not in pixels.
Touch touchAt(u64 handle, TouchPhase phase, f32 x, f32 y) { return Touch{handle, phase, x, y}; }

}  // namespace

TEST_F(ViewTest, ClearedFrameReadsBackAndSavesAsPng) {
  open();
  // The view makes its GL calls through the recorder's functions, so the recorder is declared
  // before the view and outlives it.
  rvtest::GlCallRecorder recorder;
  ViewPtr view(EAGLView::initWithFrame(m_window, recorder.functions()));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->surface().size(), (Rv::Platform::Size{64, 64}));
  EXPECT_EQ(eaglTouches, &view->touches());
  EXPECT_EQ(m_window.inputListener(), view.get());
  // The expected interval is divided in float and then widened. 1.0 / 15.0 in double differs from
  // it by far more than the few units in the last place that EXPECT_DOUBLE_EQ forgives.
  EXPECT_DOUBLE_EQ(m_window.accelerometer().updateInterval(), double(1.0f / 15.0f));
  // The surface is bound with the viewport and scissor over all of it.
  EXPECT_EQ(recorder.count("bindFramebuffer", {GL_FRAMEBUFFER, double(view->frameBuffer())}), 1u);
  EXPECT_EQ(recorder.count("viewport", {0, 0, 64, 64}), 1u);
  EXPECT_EQ(recorder.count("scissor", {0, 0, 64, 64}), 1u);
  GLint bound = 0;
  // The recorder shows that the call was made; asking GL itself shows that it took effect in the
  // real context.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), view->frameBuffer());

  // Each channel is a whole step of 1/255, so the bytes can be compared exactly: 0.2 * 255 = 51,
  // 0.4 * 255 = 102 and 0.6 * 255 = 153.
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  view->swap();
  // The 1 is the number of attachments given up. The colour must not be among them, since the
  // pixels are read back after the swap.
  EXPECT_EQ(recorder.count("discardFramebufferEXT", {GL_FRAMEBUFFER, 1}), 1u);
  Rv::DynamicArray<u8> pixels;
  ASSERT_TRUE(view->surface().readPixels(pixels));
  const rvtest::Rgba expected{51, 102, 153, 255};
  EXPECT_EQ(rvtest::pixelAt(pixels.items(), 64, 0, 0), expected);
  EXPECT_EQ(rvtest::pixelAt(pixels.items(), 64, 63, 63), expected);

  const std::string path = rvtest::testTempDir() + "/view.png";
  ASSERT_TRUE(view->saveScreenshot(path.c_str()));
  Rv::Platform::Image image;
  ASSERT_TRUE(Rv::Platform::readPng(path.c_str(), image));
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(rvtest::pixelAt(image.rgba.items(), 64, 10, 20), expected);

  // Destroying the view must undo both registrations, or the global and the window would keep
  // pointers to a dead object.
  view.reset();
  EXPECT_EQ(eaglTouches, nullptr);
  EXPECT_EQ(m_window.inputListener(), nullptr);
}

// The fixture does not open the window by itself, so leaving out open() is the whole setup here.
TEST_F(ViewTest, NoViewWithoutAnOpenWindow) {
  EXPECT_EQ(EAGLView::initWithFrame(m_window, Rv::glFunctions()), nullptr);
  EXPECT_EQ(eaglTouches, nullptr);
}

// The factors divide by the pixel size and multiply by the scale, so the
// bottom-right corner of the window is about (1, 1) on every screen.
TEST_F(ViewTest, BottomRightTouchIsAboutOneOneAtEveryScale) {
  for (f32 scale : {1.0f, 1.5f, 2.0f, 3.0f}) {
    SCOPED_TRACE(scale);
    // Width and height are pixels. At scale 1.5 the 64 pixels are 42.67 points: bounds() keeps the
    // fraction, while surfaceSize() rounds it to 43.
    open(HeadlessGlConfig{.width = 64, .height = 48, .scale = scale});
    ViewPtr view(EAGLView::initWithFrame(m_window, Rv::glFunctions()));
    ASSERT_TRUE(view);
    const Rv::ViewRect bounds = view->bounds();
    EXPECT_FLOAT_EQ(bounds.size.width, 64 / scale);
    EXPECT_FLOAT_EQ(view->surfaceSize().width, std::round(64 / scale));
    // The corner comes from the unrounded bounds, so the factors cancel: 42.67 * 1.5 / 64 = 1. The
    // rounded 43 would give about 1.008, outside the tolerance.
    const Touch corner = touchAt(7, TouchPhase::Began, bounds.size.width, bounds.size.height);
    view->onTouch(corner);
    ASSERT_EQ(view->touches().count(), 1);
    EXPECT_NEAR(view->touches()[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(view->touches()[0].y, 1.0f, 1e-5f);
    // The same handle updates the entry in place. The two axes get different fractions, so swapped
    // coordinates would show.
    const Touch middle = touchAt(7, TouchPhase::Moved, bounds.size.width / 2, bounds.size.height / 4);
    view->onTouch(middle);
    EXPECT_NEAR(view->touches()[0].x, 0.5f, 1e-5f);
    EXPECT_NEAR(view->touches()[0].y, 0.25f, 1e-5f);
    // The fixture has one window for all four scales, so it is closed before the next round opens
    // it with another configuration.
    m_window.close();
  }
}

TEST_F(ViewTest, TouchIdsAreNeverReusedAndEndedTouchesLeave) {
  open();
  ViewPtr view(EAGLView::initWithFrame(m_window, Rv::glFunctions()));
  ASSERT_TRUE(view);
  // The counter is global and may already have been advanced by other tests, so ids are compared
  // relative to its present value.
  const int first = globalTouchId;
  const Touch began[] = {touchAt(100, TouchPhase::Began, 8, 8), touchAt(200, TouchPhase::Began, 16, 32)};
  view->touchesBegan(began);
  ASSERT_EQ(view->touches().count(), 2);
  EXPECT_EQ(view->touches()[0].id, first);
  EXPECT_EQ(view->touches()[1].id, first + 1);
  EXPECT_FLOAT_EQ(view->touches()[1].y, 0.5f);

  // A touch the view never saw begin changes nothing.
  const Touch stranger[] = {touchAt(999, TouchPhase::Moved, 1, 1), touchAt(999, TouchPhase::Ended, 1, 1)};
  // Each call gets a one-element slice of the array: the Moved entry here, the Ended entry next.
  view->touchesMoved(Rv::StaticArray<const Touch>(stranger, 1));
  view->touchesEnded(Rv::StaticArray<const Touch>(stranger + 1, 1));
  EXPECT_EQ(view->touches().count(), 2);
  const Touch still[] = {touchAt(100, TouchPhase::Stationary, 60, 60)};
  // A Stationary entry is skipped even though its position differs: x stays at 8 / 64 = 0.125 and
  // does not become 60 / 64.
  view->touchesMoved(still);
  EXPECT_FLOAT_EQ(view->touches()[0].x, 0.125f);

  const Touch lifted[] = {touchAt(100, TouchPhase::Ended, 8, 8)};
  view->touchesEnded(lifted);
  ASSERT_EQ(view->touches().count(), 1);
  // Removal closes the gap, so the second touch moves down to index 0 and keeps its id.
  EXPECT_EQ(view->touches()[0].id, first + 1);
  EXPECT_EQ(view->touches()[0].touch, 200u);

  // A new finger with the handle of the lifted one is a new touch.
  view->onTouch(touchAt(100, TouchPhase::Began, 4, 4));
  ASSERT_EQ(view->touches().count(), 2);
  EXPECT_EQ(view->touches()[1].id, first + 2);
  // Cancelled removes a touch just as Ended does.
  view->onTouch(touchAt(200, TouchPhase::Cancelled, 0, 0));
  ASSERT_EQ(view->touches().count(), 1);
  EXPECT_EQ(view->touches()[0].id, first + 2);
  EXPECT_EQ(eaglTouches->count(), 1);
}

TEST_F(ViewTest, AccelerometerReadingsReachTheGlobal) {
  open();
  ViewPtr view(EAGLView::initWithFrame(m_window, Rv::glFunctions()));
  ASSERT_TRUE(view);
  // The window's emulator is the test hook: it delivers to the view.
  m_window.accelerometer().setOverride(Rv::Platform::Acceleration{0.25, -0.5, -0.75});
  EXPECT_TRUE(m_window.accelerometer().update(10.0, m_window.inputListener()));
  // The readings are sums of powers of two, so they compare exactly in float or double.
  EXPECT_EQ(eaglAcceleration.x, 0.25);
  EXPECT_EQ(eaglAcceleration.y, -0.5);
  EXPECT_EQ(eaglAcceleration.z, -0.75);
}

TEST_F(ViewTest, ResizeRebuildsOnlyForANewRoundedSize) {
  open(HeadlessGlConfig{.width = 96, .height = 96, .scale = 3.0f});
  rvtest::GlCallRecorder recorder;
  ViewPtr view(EAGLView::initWithFrame(m_window, recorder.functions()));
  ASSERT_TRUE(view);
  view->setAutoresizesEAGLSurface(true);  // same size: nothing happens
  // Counting without arguments takes in viewport calls of any size; the single one comes from
  // creating the view.
  EXPECT_EQ(recorder.count("viewport"), 1u);

  // 97 pixels at scale 3 are 32.33 points, which round to the same 32.
  m_window.setDrawableSize({97, 96});
  view->onResize();
  EXPECT_EQ(recorder.count("viewport"), 1u);
  EXPECT_EQ(view->surface().width(), 96);

  m_window.setDrawableSize({120, 96});
  view->onResize();
  // 120 pixels at scale 3 are 40 points instead of 32, so the surface is rebuilt, with viewport
  // and scissor in pixels.
  EXPECT_EQ(recorder.count("viewport", {0, 0, 120, 96}), 1u);
  EXPECT_EQ(recorder.count("scissor", {0, 0, 120, 96}), 1u);
  EXPECT_EQ(view->surface().width(), 120);
  EXPECT_FLOAT_EQ(view->surfaceSize().width, 40);
  // The touch factor follows the rebuilt surface: scale over pixel width.
  EXPECT_FLOAT_EQ(view->ootx(), 3.0f / 120);

  // Without auto-resizing nothing is rebuilt.
  view->setAutoResizesSurface(false);
  m_window.setDrawableSize({60, 60});
  // 60 pixels would be 20 points, a size that would cause a rebuild if auto-resizing were still
  // on.
  view->layoutSubviews();
  EXPECT_EQ(view->surface().width(), 120);
}
