/*
 * Ties a GL surface to a platform window, presents it, and turns touches and accelerometer
 * readings into global state that other code can read. initWithFrame needs an open window and
 * registers the view for input only after its surface exists. Touches then pass through onTouch to
 * handleTouches, which keeps the view's list of active touches up to date, while acceleration
 * simply replaces the last reading. layoutSubviews rebuilds the surface when its size in points
 * changes, and the destructor withdraws the view from the globals and the window before releasing
 * the surface.
 */
#include "rv/graphics/EAGLView.h"

#include "platform/GlContext.h"
#include "platform/Screenshot.h"
#include "rv/graphics/GlFunctions.h"

#include <cmath>
#include <cstdio>

using Rv::Platform::Touch;
using Rv::Platform::TouchPhase;

// Points into the view created last and does not own the list; it is null again once that view is
// destroyed.
Rv::DynamicArray<Rv::EAGLTouch>* eaglTouches = nullptr;
Rv::EAGLAcceleration eaglAcceleration;
// Counts up with every new touch, so a touch gets a fresh id even if the platform uses its handle
// again.
int globalTouchId = 0;

EAGLView::EAGLView(Rv::Platform::GlContext& window, const Rv::GlFunctions& gl) : m_context(&window), m_gl(gl) {}

EAGLView* EAGLView::initWithFrame(Rv::Platform::GlContext& window, const Rv::GlFunctions& gl) {
  if (!window.isOpen()) return nullptr;
  EAGLView* view = new EAGLView(window, gl);
  if (!view->createSurface()) {
    delete view;
    return nullptr;
  }
  const char* extensions = reinterpret_cast<const char*>(gl.getString(GL_EXTENSIONS));
  // Discarding needs both the loaded function and the extension's name in the context's list. The
  // query relies on createSurface having made the context current.
  view->m_canDiscard = gl.discardFramebufferEXT && Rv::hasGlExtension(extensions, "GL_EXT_discard_framebuffer");
  eaglTouches = &view->m_touches;
  // The single-precision 1/15, as the interval has always been given.
  window.accelerometer().setUpdateInterval(static_cast<f64>(1.0f / 15.0f));
  window.setInputListener(view);
  return view;
}

EAGLView::~EAGLView() {
  // A newer view may have taken over the global or the listener, so both are cleared only while
  // they still refer to this view.
  if (eaglTouches == &m_touches) eaglTouches = nullptr;
  if (m_context->inputListener() == this) m_context->setInputListener(nullptr);
  destroySurface();
}

Rv::ViewRect EAGLView::bounds() const {
  const Rv::Platform::Size pixels = m_context->drawableSize();
  const f32 scale = m_context->contentScale();
  // Converts pixels to points: a drawable of 960 by 640 at scale 2 has bounds of 480 by 320.
  return Rv::ViewRect{{0, 0}, {f32(pixels.width) / scale, f32(pixels.height) / scale}};
}

bool EAGLView::createSurface() {
  makeCurrent();
  const f32 scale = m_context->contentScale();
  const Rv::Platform::Size pixels = m_context->drawableSize();
  if (!m_surface.create(pixels.width, pixels.height)) return false;
  const Rv::ViewSize points = bounds().size;
  m_size = Rv::ViewSize{std::round(points.width), std::round(points.height)};
  // The reciprocal of the width in points, which brings touch positions into the range 0 to 1.
  // With 960 pixels at scale 2 it is 1/480, so a touch at x = 240 becomes 0.5.
  m_ootx = scale / f32(pixels.width);
  m_ooty = scale / f32(pixels.height);
  setBackFrameBuffer();
  m_gl.viewport(0, 0, pixels.width, pixels.height);
  m_gl.scissor(0, 0, pixels.width, pixels.height);
  // The delegate is told last, when the surface, sizes, viewport and scissor already have their
  // new values.
  if (m_delegate) m_delegate->didResizeEAGLSurfaceForView(*this);
  return true;
}

void EAGLView::destroySurface() {
  if (!m_surface.isCreated()) return;
  Rv::Platform::CurrentGlContextScope previous;
  // GL objects must be deleted with their own context current, which may not be the case when a
  // view is destroyed.
  if (!m_context->isCurrent()) m_context->makeCurrent();
  m_surface.destroy();
}

void EAGLView::layoutSubviews() {
  if (!m_autoResize) return;
  const Rv::ViewSize points = bounds().size;
  // Compares rounded values because m_size is stored rounded; a fractional width would otherwise
  // force a rebuild on every layout.
  if (std::round(points.width) == m_size.width && std::round(points.height) == m_size.height) return;
  destroySurface();
  createSurface();
}

void EAGLView::setAutoresizesEAGLSurface(bool autoResize) {
  m_autoResize = autoResize;
  // Catches up with a size change that layoutSubviews ignored while resizing was off.
  if (autoResize) layoutSubviews();
}

void EAGLView::makeCurrent() {
  if (!m_context->makeCurrent()) {
    std::fprintf(stderr, "Failed to set current context %p in %s\n", static_cast<void*>(m_context), "-[EAGLView makeCurrent]");
  }
}

void EAGLView::setBackFrameBuffer() { m_gl.bindFramebuffer(GL_FRAMEBUFFER, m_surface.frameBuffer()); }

void EAGLView::swap() {
  Rv::Platform::CurrentGlContextScope previous;
  if (!m_context->isCurrent()) m_context->makeCurrent();
  if (m_canDiscard) {
    // The depth contents are not needed after the frame, so the driver may drop them instead of
    // storing them. The call acts on the framebuffer bound at that moment.
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    m_gl.discardFramebufferEXT(GL_FRAMEBUFFER, 1, &depth);
  }
  if (!m_context->present(m_surface)) std::fprintf(stderr, "Failed to swap renderbuffer in %s\n", "-[EAGLView swap]");
}

Rv::ViewPoint EAGLView::convertPointFromViewToSurface(Rv::ViewPoint p) const {
  const Rv::ViewRect b = bounds();
  // Scales from the exact bounds to the rounded surface size: with bounds 480.4 wide and a surface
  // of 480, x = 240.2 becomes 240.
  return Rv::ViewPoint{(p.x - b.origin.x) / b.size.width * m_size.width,
                       (p.y - b.origin.y) / b.size.height * m_size.height};
}

Rv::ViewRect EAGLView::convertRectFromViewToSurface(Rv::ViewRect r) const {
  const Rv::ViewRect b = bounds();
  return Rv::ViewRect{convertPointFromViewToSurface(r.origin),
                      {r.size.width * m_size.width / b.size.width, r.size.height * m_size.height / b.size.height}};
}

void EAGLView::touchesBegan(Rv::StaticArray<const Touch> touches) {
  handleTouches(m_ootx, m_ooty, m_touches, touches, *this);
}
void EAGLView::touchesMoved(Rv::StaticArray<const Touch> touches) {
  handleTouches(m_ootx, m_ooty, m_touches, touches, *this);
}
void EAGLView::touchesEnded(Rv::StaticArray<const Touch> touches) {
  handleTouches(m_ootx, m_ooty, m_touches, touches, *this);
}
void EAGLView::touchesCancelled(Rv::StaticArray<const Touch> touches) {
  handleTouches(m_ootx, m_ooty, m_touches, touches, *this);
}

void EAGLView::accelerometerDidAccelerate(const Rv::Platform::Acceleration& reading) {
  eaglAcceleration = Rv::EAGLAcceleration{reading.x, reading.y, reading.z};
}

void EAGLView::onTouch(const Touch& touch) {
  // Wraps the caller's touch without copying it, so the array must not be kept beyond this call.
  const Rv::StaticArray<const Touch> one(&touch, 1);
  switch (touch.phase) {
    case TouchPhase::Began:
      touchesBegan(one);
      break;
    case TouchPhase::Moved:
    // Stationary touches take the same route as moves, but handleTouches looks at the phase itself
    // and leaves their entries unchanged.
    case TouchPhase::Stationary:
      touchesMoved(one);
      break;
    case TouchPhase::Ended:
      touchesEnded(one);
      break;
    case TouchPhase::Cancelled:
      touchesCancelled(one);
      break;
  }
}

void EAGLView::onAcceleration(const Rv::Platform::Acceleration& reading) { accelerometerDidAccelerate(reading); }

bool EAGLView::saveScreenshot(const char* path) const { return Rv::Platform::saveScreenshot(m_surface, path); }

void EAGLView::handleTouches(f32 ootx, f32 ooty, Rv::DynamicArray<Rv::EAGLTouch>& list,
                             Rv::StaticArray<const Touch> touches, EAGLView&) {
  for (const Touch& touch : touches) {
    // Stays at -1 for a handle that is not in the list, and moves, ends and cancellations of such
    // a touch are then ignored.
    s32 found = -1;
    if (touch.phase != TouchPhase::Began) {
      for (s32 i = 0; i < list.count(); ++i) {
        if (list[i].touch == touch.handle) {
          found = i;
          break;
        }
      }
    }
    switch (touch.phase) {
      case TouchPhase::Began:
        list.add(Rv::EAGLTouch{touch.handle, globalTouchId++, ootx * touch.x, ooty * touch.y});
        break;
      case TouchPhase::Moved:
        if (found >= 0) {
          list[found].x = ootx * touch.x;
          list[found].y = ooty * touch.y;
        }
        break;
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        if (found >= 0) list.removeAt(found);
        break;
      case TouchPhase::Stationary:
        break;
    }
  }
}
