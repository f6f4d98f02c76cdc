#pragma once
// EAGLView: the program's only view. It stands on the application window
// (a Rv::Platform::GlContext: an SDL window or a headless context), owns
// the on-screen frame buffer that everything is drawn into (an RGBA8 colour
// texture and a 16-bit depth buffer of the window's pixel size), presents
// it, and is the single entry point of touch and accelerometer input: it
// is the window's input listener.
//
// Input leaves the view through two globals that the gamepad reads once a
// frame: `eaglTouches`, the list of current touches, and
// `eaglAcceleration`, the last accelerometer reading. Touch ids come from
// `globalTouchId`, which only grows, so an id is never used twice in a run.
#include "platform/Input.h"
#include "platform/OffscreenTarget.h"
#include "rv/DynamicArray.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv {

struct GlFunctions;

namespace Platform {
class GlContext;
}

struct EAGLTouch {
  u64 touch = 0;  // the platform's touch handle, compared by identity only
  int id = 0;     // unique per touch sequence
  f32 x = 0;      // fractions of the surface's width and height, 0 at the
  f32 y = 0;      // left and top
};

// The last accelerometer reading, in units of gravity.
struct EAGLAcceleration {
  f64 x = 0;
  f64 y = 0;
  f64 z = 0;
};

// Positions and sizes in window points.
struct ViewPoint {
  f32 x = 0;
  f32 y = 0;
};
struct ViewSize {
  f32 width = 0;
  f32 height = 0;
};
struct ViewRect {
  ViewPoint origin;
  ViewSize size;
};

}  // namespace Rv

class EAGLView;

class EAGLViewDelegate {
 public:
  virtual ~EAGLViewDelegate() = default;
  virtual void didResizeEAGLSurfaceForView(EAGLView& view) = 0;
};

// The live view's touch list, null while there is no view.
extern Rv::DynamicArray<Rv::EAGLTouch>* eaglTouches;
extern Rv::EAGLAcceleration eaglAcceleration;
// The next touch id; starts at 0.
extern int globalTouchId;

class EAGLView final : public Rv::Platform::InputListener {
 public:
  // Makes the view on the window with the given OpenGL table: the window's
  // context is made current and the surface is built at the window's pixel
  // size. Null, with nothing left behind, when the window is not open or
  // the surface cannot be made. The view publishes its touch list in
  // `eaglTouches`, sets the window's accelerometer interval to 1/15 s and
  // becomes the window's input listener.
  static EAGLView* initWithFrame(Rv::Platform::GlContext& window, const Rv::GlFunctions& gl);
  // Clears `eaglTouches`, stops listening to the window and frees the
  // surface.
  ~EAGLView() override;
  EAGLView(const EAGLView&) = delete;
  EAGLView& operator=(const EAGLView&) = delete;

  // Builds the frame buffer at the window's pixel size, binds it, sets the
  // viewport and scissor to all of it and tells the delegate. False when the
  // frame buffer cannot be made.
  bool createSurface();
  void destroySurface();
  // Rebuilds the surface when auto-resizing is on and the window's size in
  // points, each component rounded, differs from the surface's.
  void layoutSubviews();
  void setAutoresizesEAGLSurface(bool autoResize);
  bool autoResizesSurface() const { return m_autoResize; }
  void setAutoResizesSurface(bool autoResize) { m_autoResize = autoResize; }

  void makeCurrent();
  // Binds the view's frame buffer.
  void setBackFrameBuffer();
  // Presents the frame: the window shows the frame buffer's colour (a
  // headless window only flushes). The depth contents of the bound frame
  // buffer are discarded first where the system can.
  void swap();

  Rv::ViewSize surfaceSize() const { return m_size; }
  // The window's bounds in points, origin at the top-left.
  Rv::ViewRect bounds() const;
  Rv::ViewPoint convertPointFromViewToSurface(Rv::ViewPoint p) const;
  Rv::ViewRect convertRectFromViewToSurface(Rv::ViewRect r) const;

  Rv::Platform::GlContext* context() const { return m_context; }
  EAGLViewDelegate* delegate() const { return m_delegate; }
  void setDelegate(EAGLViewDelegate* delegate) { m_delegate = delegate; }

  bool canBecomeFirstResponder() const { return true; }
  // Every point of the window belongs to the view.
  EAGLView* hitTest(Rv::ViewPoint) { return this; }

  // Each passes the given touches (with their own phases) to the touch
  // handler.
  void touchesBegan(Rv::StaticArray<const Rv::Platform::Touch> touches);
  void touchesMoved(Rv::StaticArray<const Rv::Platform::Touch> touches);
  void touchesEnded(Rv::StaticArray<const Rv::Platform::Touch> touches);
  void touchesCancelled(Rv::StaticArray<const Rv::Platform::Touch> touches);
  void accelerometerDidAccelerate(const Rv::Platform::Acceleration& reading);

  // The window's input, as a listener.
  void onTouch(const Rv::Platform::Touch& touch) override;
  void onAcceleration(const Rv::Platform::Acceleration& reading) override;
  void onResize() override { layoutSubviews(); }

  const Rv::DynamicArray<Rv::EAGLTouch>& touches() const { return m_touches; }
  // The frame buffer; a screenshot reads it.
  const Rv::Platform::OffscreenTarget& surface() const { return m_surface; }
  u32 frameBuffer() const { return m_surface.frameBuffer(); }
  u32 renderBuffer() const { return m_surface.colourTexture(); }
  u32 depthBuffer() const { return m_surface.depthRenderbuffer(); }
  // Factors from points to fractions of the surface.
  f32 ootx() const { return m_ootx; }
  f32 ooty() const { return m_ooty; }
  // Writes the frame buffer's contents as a PNG file.
  bool saveScreenshot(const char* path) const;

 private:
  EAGLView(Rv::Platform::GlContext& window, const Rv::GlFunctions& gl);
  static void handleTouches(f32 ootx, f32 ooty, Rv::DynamicArray<Rv::EAGLTouch>& list,
                            Rv::StaticArray<const Rv::Platform::Touch> touches, EAGLView& view);

  bool m_autoResize = false;
  Rv::Platform::GlContext* m_context;
  const Rv::GlFunctions& m_gl;
  Rv::Platform::OffscreenTarget m_surface;
  Rv::ViewSize m_size;
  f32 m_ootx = 0;
  f32 m_ooty = 0;
  EAGLViewDelegate* m_delegate = nullptr;
  Rv::DynamicArray<Rv::EAGLTouch> m_touches;
  bool m_canDiscard = false;
};
