/*
 * Shows a text entry panel with Post and Cancel buttons over a window and collects what is typed
 * as UTF-8. Once attached to a window it is that window's modal input: events arrive in
 * onInputEvent() and text from the window's text entry in onText(), and both end in type().
 * Drawing and hit testing place the same layout frames through place(), so the buttons react where
 * they are drawn. Text input on the window is started and stopped along with the open state.
 */
#include "platform/KeyboardOverlay.h"

#include "platform/WindowGlContext.h"

#include "rv/Utf8Util.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <GLES2/gl2.h>

#include <cstring>

namespace Rv::Platform {

namespace {

constexpr s32 kLeft = KeyboardOverlay::kLayoutWidth / 2 - 128;
constexpr KeyboardOverlay::Frame kText{kLeft, 50, 320, 155};
constexpr KeyboardOverlay::Frame kPost{kLeft, 215, 320, 37};
constexpr KeyboardOverlay::Frame kCancel{kLeft, 262, 320, 37};

// A layout frame in a window of that size: the portrait layout scaled to
// fit and centred.
KeyboardOverlay::Frame place(const KeyboardOverlay::Frame& frame, s32 width, s32 height) {
  const f64 sx = f64(width) / KeyboardOverlay::kLayoutWidth;
  const f64 sy = f64(height) / KeyboardOverlay::kLayoutHeight;
  // The smaller of the two factors lets the whole layout fit; the space left over in the other
  // direction is split evenly by left and top.
  const f64 scale = sx < sy ? sx : sy;
  const f64 left = (width - KeyboardOverlay::kLayoutWidth * scale) / 2;
  const f64 top = (height - KeyboardOverlay::kLayoutHeight * scale) / 2;
  KeyboardOverlay::Frame out;
  out.x = s32(left + frame.x * scale + 0.5);
  out.y = s32(top + frame.y * scale + 0.5);
  out.width = s32(frame.width * scale + 0.5);
  out.height = s32(frame.height * scale + 0.5);
  return out;
}

// Glyphs of 3 x 5 blocks, a row of three bits each, top row first.
struct Glyph {
  char c;
  u16 rows;  // 15 bits: row 0 in bits 14..12
};
// Read the bits in threes: 'T' is 111 010 010 010 010, a full top row above a stem in the middle
// column.
constexpr Glyph kGlyphs[] = {
    {'A', 0b010101111101101}, {'B', 0b110101110101110}, {'C', 0b011100100100011}, {'D', 0b110101101101110},
    {'E', 0b111100110100111}, {'F', 0b111100110100100}, {'G', 0b011100101101011}, {'H', 0b101101111101101},
    {'I', 0b111010010010111}, {'J', 0b001001001101010}, {'K', 0b101101110101101}, {'L', 0b100100100100111},
    {'M', 0b101111111101101}, {'N', 0b110101101101101}, {'O', 0b010101101101010}, {'P', 0b110101110100100},
    {'Q', 0b010101101110011}, {'R', 0b110101110101101}, {'S', 0b011100010001110}, {'T', 0b111010010010010},
    {'U', 0b101101101101111}, {'V', 0b101101101101010}, {'W', 0b101101111111101}, {'X', 0b101101010101101},
    {'Y', 0b101101010010010}, {'Z', 0b111001010100111}, {'0', 0b111101101101111}, {'1', 0b010110010010111},
    {'2', 0b110001010100111}, {'3', 0b110001010001110}, {'4', 0b101101111001001}, {'5', 0b111100110001110},
    {'6', 0b011100111101111}, {'7', 0b111001010010010}, {'8', 0b111101111101111}, {'9', 0b111101111001110},
    {'.', 0b000000000000010}, {',', 0b000000000010100}, {'!', 0b010010010000010}, {'?', 0b110001010000010},
    {'-', 0b000000111000000}, {'\'', 0b010010000000000}, {':', 0b000010000010000},
};

u16 glyphRows(s32 code) {
  if (code == ' ') return 0;
  // Lower case letters are drawn as capitals, since the table holds no others.
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  for (const Glyph& g : kGlyphs) {
    if (g.c == code) return g.rows;
  }
  return 0b111101101101111;  // a box for what has no glyph
}

struct Painter {
  s32 height;  // of the frame buffer, for GL's bottom-up rows
  void fill(s32 x, s32 y, s32 w, s32 h, f32 r, f32 g, f32 b) const {
    if (w <= 0 || h <= 0) return;
    // Rectangles are painted by clearing inside the scissor box, which needs no shader or vertex
    // data but does need GL_SCISSOR_TEST enabled. GL counts rows from the bottom: in a buffer 480
    // high, y = 10 and h = 20 give a lower edge of 450.
    glScissor(x, height - y - h, w, h);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Text from (x, y) in blocks of `block` pixels, clipped at the right
  // edge `right`.
  void text(const char* utf8, std::size_t bytes, s32 x, s32 y, s32 block, s32 right, f32 c) const {
    const char* p = utf8;
    const char* end = p + bytes;
    while (p < end) {
      const char* start = p;
      s32 code = Utf8Util::getAndAdvance(p, end);
      if (code < 0) {
        // Whatever the decoder did with p, the scan goes on one byte after the bad start, so the
        // loop always moves forward.
        p = start + 1;
        code = '?';
      }
      // A character that would cross the right edge ends the text, so no glyph is cut in half.
      if (x + 3 * block > right) return;
      const u16 rows = glyphRows(code);
      for (s32 row = 0; row < 5; ++row) {
        for (s32 col = 0; col < 3; ++col) {
          // Row 0, column 0 tests bit 14 and row 4, column 2 tests bit 0.
          if (rows & (1u << (14 - row * 3 - col))) fill(x + col * block, y + row * block, block, block, c, c, c);
        }
      }
      // Three blocks of glyph and one of gap.
      x += 4 * block;
    }
  }
};

// The length in bytes of the last UTF-8 character of the text.
std::size_t lastCharacter(const std::string& text) {
  std::size_t n = text.size();
  if (n == 0) return 0;
  std::size_t start = n - 1;
  while (start > 0 && (u8(text[start]) & 0xC0) == 0x80 && n - start < 4) --start;
  return n - start;
}

}  // namespace

KeyboardOverlay& KeyboardOverlay::instance() {
  static KeyboardOverlay s_instance;
  return s_instance;
}

// Detaching takes this object out of the window's modal input, so a window still attached must be
// alive at this point.
KeyboardOverlay::~KeyboardOverlay() { attach(nullptr); }

void KeyboardOverlay::attach(WindowGlContext* window) {
  if (m_window == window) return;
  // This must come before m_window changes, because stopTextInput() acts on the current window. An
  // open overlay keeps its text and starts input again on the new window.
  if (isOpen()) stopTextInput();
  if (m_window) m_window->setModalInput(nullptr);
  m_window = window;
  if (m_window) {
    m_window->setModalInput(this);
    if (isOpen()) startTextInput();
  }
}

void KeyboardOverlay::open() {
  m_text.clear();
  m_state = State::Open;
  // Does nothing while no window is attached; attach() then starts the input later.
  startTextInput();
}

// The text is kept after closing; reset() and the next open() are what clear it.
void KeyboardOverlay::close(State state) {
  if (!isOpen()) return;
  m_state = state;
  stopTextInput();
}

void KeyboardOverlay::reset() {
  if (isOpen()) stopTextInput();
  m_state = State::Closed;
  m_text.clear();
}

void KeyboardOverlay::startTextInput() {
  if (!m_window) return;
  const Size size = m_window->drawableSize();
  // The rectangle is worked out from the drawable size at the moment input starts.
  const Frame f = textFrame(size.width, size.height);
  m_window->textEntry().start(*this, TextRect{f.x, f.y, f.width, f.height});
}

void KeyboardOverlay::stopTextInput() {
  if (m_window && m_window->textEntry().active()) m_window->textEntry().stop();
}

void KeyboardOverlay::type(const std::string& utf8) {
  if (!isOpen()) return;
  // kCapacity counts bytes, not characters; what goes beyond it is dropped.
  for (std::size_t i = 0; i < utf8.size() && m_text.size() < kCapacity; ++i) m_text += utf8[i];
}

void KeyboardOverlay::backspace() {
  if (isOpen()) m_text.resize(m_text.size() - lastCharacter(m_text));
}

void KeyboardOverlay::onText(const u16* units, s32 count) {
  // Three bytes per UTF-16 unit are enough: a single unit needs at most three, and a surrogate
  // pair needs four for its two units.
  char utf8[TextEntry::kMaxUnits * 3];
  const s32 bytes = Utf8Util::encode(units, count, utf8, s32(sizeof utf8));
  if (bytes > 0) type(std::string(utf8, std::size_t(bytes)));
}

KeyboardOverlay::Frame KeyboardOverlay::textFrame(s32 width, s32 height) { return place(kText, width, height); }
KeyboardOverlay::Frame KeyboardOverlay::postFrame(s32 width, s32 height) { return place(kPost, width, height); }
KeyboardOverlay::Frame KeyboardOverlay::cancelFrame(s32 width, s32 height) { return place(kCancel, width, height); }

// Returns true for the keyboard, text, mouse and finger events listed here even when they change
// nothing, and false for the rest. Button frames are placed in window coordinates, the ones SDL
// mouse events use.
bool KeyboardOverlay::onInputEvent(const void* sdlEvent, s32 windowWidth, s32 windowHeight) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
  switch (event.type) {
    case SDL_TEXTINPUT: {
      std::size_t n = 0;
      while (n < sizeof event.text.text && event.text.text[n]) ++n;
      type(std::string(event.text.text, n));
      return true;
    }
    case SDL_KEYDOWN:
      switch (event.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: post(); break;
        case SDL_SCANCODE_ESCAPE: cancel(); break;
        case SDL_SCANCODE_BACKSPACE: backspace(); break;
        default: break;
      }
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        if (postFrame(windowWidth, windowHeight).contains(event.button.x, event.button.y)) post();
        else if (cancelFrame(windowWidth, windowHeight).contains(event.button.x, event.button.y)) cancel();
      }
      return true;
    case SDL_FINGERDOWN: {
      // SDL gives finger positions as fractions of the window: 0.5 in a window 400 wide is x =
      // 200.
      const s32 x = s32(event.tfinger.x * f32(windowWidth));
      const s32 y = s32(event.tfinger.y * f32(windowHeight));
      if (postFrame(windowWidth, windowHeight).contains(x, y)) post();
      else if (cancelFrame(windowWidth, windowHeight).contains(x, y)) cancel();
      return true;
    }
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return true;
    default:
      return false;
  }
}

void KeyboardOverlay::drawOver(s32 width, s32 height) const {
  // The scissor box, the scissor test and the clear colour are what the painter changes, so they
  // are saved here and put back at the end for the view's own drawing.
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  glEnable(GL_SCISSOR_TEST);
  const Painter paint{height};
  // A dark panel behind the typing area and the buttons; the view shows
  // around it.
  const Frame panel = place(Frame{kLeft - 12, 38, 344, 273}, width, height);
  paint.fill(panel.x, panel.y, panel.width, panel.height, 0.08f, 0.08f, 0.1f);
  const Frame t = textFrame(width, height);
  // The block size follows the window but never falls below one pixel: a text frame 155 high gives
  // 3, one 310 high gives 7.
  const s32 block = t.height / 40 > 1 ? t.height / 40 : 1;
  paint.fill(t.x, t.y, t.width, t.height, 1.0f, 1.0f, 1.0f);
  paint.text(m_text.data(), m_text.size(), t.x + 2 * block, t.y + 2 * block, block, t.x + t.width - 2 * block, 0.0f);
  const Frame buttons[2] = {postFrame(width, height), cancelFrame(width, height)};
  const char* captions[2] = {"Post", "Cancel"};
  for (int i = 0; i < 2; ++i) {
    const Frame& b = buttons[i];
    paint.fill(b.x, b.y, b.width, b.height, 0.55f, 0.55f, 0.6f);
    // The lighter fill, inset by one block, leaves the darker one visible as a border.
    paint.fill(b.x + block, b.y + block, b.width - 2 * block, b.height - 2 * block, 0.95f, 0.95f, 0.97f);
    const std::size_t length = std::strlen(captions[i]);
    // The last character has no gap after it. "Post" with blocks of 3 is 4 * 4 * 3 - 3 = 45 pixels
    // wide.
    const s32 textWidth = s32(length) * 4 * block - block;
    paint.text(captions[i], length, b.x + (b.width - textWidth) / 2, b.y + (b.height - 5 * block) / 2, block,
               b.x + b.width, 0.1f);
  }
  glScissor(box[0], box[1], box[2], box[3]);
  if (!scissor) glDisable(GL_SCISSOR_TEST);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

}  // namespace Rv::Platform
