// The book screen: the book a key prefix makes of a string table, and the
// screen in a screen layer of the harness on a movie of its own (three
// page slots on a panel with the page spaces, the dial's area one page
// wide, a recording page indicator, the chapter window): turning by the
// arrows, the keys and a dragged flick, the page-turn sounds, the chapter
// pictures, the live page slots, a book of one page and of none, pages
// that carry their own headings, returning with 255, the enter-screen
// event and the RVA dial's colours.
#include "QOM_GUI/Screens/BookScreen.h"

#include "Game/Applet.h"
#include "Game/StringTable.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/Components/ScrollableTextComponent.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "InfoPaneFixture.h"
#include "ScreenModelText.h"

#include "rv/graphics/EffectMaterial.h"

#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/ScreenLayerDoubles.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
using Dial = cDialSwitchBaseComponent;

// Builds the copy from data and length, so it doesn't depend on a terminating zero in the
// PureString.
std::string str(const PureString& s) { return std::string(s.data(), std::size_t(s.length())); }

// A string table of these keys (each text is its key).
void fill(StringTable& table, const std::vector<std::string>& keys) {
  // Tests fill the same table several times and count on the earlier keys being gone: "no
  // chapters" would find pages if P_01_HEAD were left over from a case before it.
  table.initialize();
  for (const std::string& key : keys) {
    // Each char becomes one UTF-16 unit, which is a correct conversion only for ASCII, so the test
    // keys have to stay ASCII.
    const std::u16string text(key.begin(), key.end());
    table.addData(PureString(key.data(), s32(key.size())),
                  Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), s32(text.size())));
  }
  // Sorted once, after the last key is in, so the keys in a test's list may come in any order.
  table.sortByKey();
}

// Sets the global reading direction for one scope and puts the old value back in the destructor,
// so that a failed ASSERT, which returns from the test early, can't leak right-to-left into later
// tests.
struct RightToLeft {
  explicit RightToLeft(bool on) : saved(DevConfig.rightToLeft) { DevConfig.rightToLeft = on; }
  ~RightToLeft() { DevConfig.rightToLeft = saved; }
  bool saved;
};

// Each case fills the table, creates a book and compares its pages in order. Chapters are counted
// from 01 and pages from 1, and both counts end at the first number that is not there.
TEST(BookInfoTest, PagesComeFromTheChaptersAndPagesOfThePrefix) {
  const std::vector<std::string> book = {"P_01_HEAD", "P_01_1", "P_01_2", "P_02_HEAD", "P_02_1"};
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    const char* prefix;
    bool rightToLeft;
    std::vector<std::string> texts;     // the pages' text keys in order
    std::vector<std::string> pictures;  // and their pictures
  };
  // In "a gap ends the chapters" P_02_HEAD is lacking, so P_03 is never reached. In "a heading
  // without pages" chapter 1 exists but gives no page, and counting goes on to chapter 2, where
  // P_02_3 is lost because P_02_2 is not there. Right to left reverses the finished list of pages,
  // not the order within each chapter.
  const Case cases[] = {
      {"two chapters", book, "P", false, {"P_01_1", "P_01_2", "P_02_1"}, {"p_01.rvt", "p_01.rvt", "p_02.rvt"}},
      {"right to left", book, "P", true, {"P_02_1", "P_01_2", "P_01_1"}, {"p_02.rvt", "p_01.rvt", "p_01.rvt"}},
      {"a gap ends the chapters", {"P_01_HEAD", "P_01_1", "P_03_HEAD", "P_03_1"}, "P", false, {"P_01_1"}, {"p_01.rvt"}},
      {"a heading without pages", {"P_01_HEAD", "P_02_HEAD", "P_02_1", "P_02_3"}, "P", false, {"P_02_1"}, {"p_02.rvt"}},
      {"a page gap ends the chapter", {"P_01_HEAD", "P_01_1", "P_01_3"}, "P", false, {"P_01_1"}, {"p_01.rvt"}},
      {"the stem in lower case", {"HTP_GENERAL_01_HEAD", "HTP_GENERAL_02_HEAD", "HTP_GENERAL_02_1"}, "HTP_GENERAL",
       false, {"HTP_GENERAL_02_1"}, {"htp_general_02.rvt"}},
      {"no chapters", {"P_1_HEAD", "P_01_1", "Q_01_HEAD"}, "P", false, {}, {}},
      {"one page is not reversed", {"P_01_HEAD", "P_01_1"}, "P", true, {"P_01_1"}, {"p_01.rvt"}},
      {"a prefix that would leave the folder", {"../X_01_HEAD", "../X_01_1"}, "../X", false, {"../X_01_1"}, {""}},
      {"a prefix naming a package", {"A|B_01_HEAD", "A|B_01_1"}, "A|B", false, {"A|B_01_1"}, {""}},
  };
  StringTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(table, c.keys);
    // Has to be set before Create, which fixes the page order; it is undone at the end of each
    // round.
    RightToLeft direction(c.rightToLeft);
    rvtest::LogCapture log{GUI::log_gui};
    BookInfo info;
    // An arbitrary value no case would produce by itself, there to show that Create doesn't write
    // the field.
    info.m_CurrentPage = 7;
    info.Create(PureString("gfx|"), PureString("TITLE"), PureString(c.prefix), &table, 2, 1);
    ASSERT_EQ(info.GetPageCount(), s32(c.texts.size()));
    for (s32 i = 0; i < info.GetPageCount(); ++i) {
      EXPECT_EQ(str(info.GetPage(i)->m_TextKey.view()), c.texts[std::size_t(i)]) << i;
      EXPECT_EQ(str(info.GetPage(i)->m_Picture.view()), c.pictures[std::size_t(i)]) << i;
      const std::string text = c.texts[std::size_t(i)];
      // The heading belongs to the chapter, so its key is the text key with the page number cut
      // off at the last underscore: "P_01_2" gives "P_01" and then "P_01_HEAD".
      EXPECT_EQ(str(info.GetPage(i)->m_HeadingKey.view()), text.substr(0, text.rfind('_')) + "_HEAD");
    }
    // The index one past the end gives null instead of reading beyond the pages.
    EXPECT_EQ(info.GetPage(info.GetPageCount()), nullptr);
    // A refused picture name is logged.
    const bool refused = !c.pictures.empty() && c.pictures[0].empty();
    // Both refused cases have a single page, so one refusal means one message. For the other cases
    // the log has to stay empty, gaps and empty books included.
    EXPECT_EQ(log.messages.size(), refused ? 1u : 0u);
    EXPECT_EQ(info.m_CurrentPage, 7) << "Create leaves the current page";
    EXPECT_EQ(str(info.m_TitleKey.view()), "TITLE");
    EXPECT_EQ(str(info.m_ImageFolder.view()), "gfx|");
    EXPECT_EQ(info.m_HAlign, 2);
    EXPECT_EQ(info.m_VAlign, 1);
  }
  // A book made again forgets the last one's pages; none without a table.
  BookInfo info;
  // Creating the same book twice has to give 3 pages and not 6, and a null table empties a book
  // that had pages.
  fill(table, book);
  info.Create(PureString(""), PureString(""), PureString("P"), &table, 4, 1);
  info.Create(PureString(""), PureString(""), PureString("P"), &table, 4, 1);
  EXPECT_EQ(info.GetPageCount(), 3);
  info.Create(PureString(""), PureString(""), PureString("P"), nullptr, 4, 1);
  EXPECT_EQ(info.GetPageCount(), 0);
}

TEST(BookInfoTest, ChaptersRunToTwoHundredAndFiftyFive) {
  std::vector<std::string> keys;
  // One chapter more than the limit is written, so the count of 255 below shows the limit at work
  // and not just the end of the data.
  for (int c = 1; c <= 256; ++c) {
    // Chapter numbers are padded to two digits only, so the stems run B_09, B_10, B_100.
    const std::string stem = std::string("B_") + (c < 10 ? "0" : "") + std::to_string(c);
    keys.push_back(stem + "_HEAD");
    keys.push_back(stem + "_1");
  }
  StringTable table;
  fill(table, keys);
  BookInfo info;
  info.Create(PureString(""), PureString(""), PureString("B"), &table, 4, 1);
  ASSERT_EQ(info.GetPageCount(), 255);
  // Pages are indexed from 0 and chapters from 1, and here each chapter has one page, so index 254
  // is chapter 255.
  EXPECT_EQ(str(info.GetPage(254)->m_TextKey.view()), "B_255_1");
  // Index 9 is chapter 10, the first whose number needs no padding, and its picture name has the
  // stem in lower case.
  EXPECT_EQ(str(info.GetPage(9)->m_Picture.view()), "b_10.rvt");
}

TEST(BookInfoTest, PortraitPicturesTakeThePSuffix) {
  // The suffix goes between the stem and the extension, and the underscores already in the name
  // are left alone.
  EXPECT_EQ(str(BookInfo::PortraitName(PureString("htp_general_02.rvt")).view()), "htp_general_02_p.rvt");
  EXPECT_EQ(str(BookInfo::PortraitName(PureString("a.rvt")).view()), "a_p.rvt");
}

// --- The screen.

using screentest::at;
using screentest::rect;
using screentest::tint;
using screentest::quad;

// The panel: the page places (the centre, 0.4 to either side), the three
// RVA page spaces, the dial's area (4 wide: a turn at the dial's speeds
// takes a few frames), the side touch areas, the arrows' areas, two
// background pages and four colour materials.
std::string panelModel() {
  // The geometry the touch tests depend on: the side areas are 0.06 wide around x = -0.26 and x =
  // 0.26, so they cover 0.23 to 0.29 on each side, and a tap at x = 0 lies between them. The
  // arrows' rectangles end at 0.265 on the inside, so a tap at 0.26 is in a side area but not on
  // an arrow.
  std::string text = tint("c1", "1 1 1", 2) + tint("c2", "1 1 1", 2) + tint("c3", "1 1 1", 2) + tint("c4", "1 1 1", 2) +
                     "node panel {\n  node dummy_list {\n  }\n  node dummy_list_left {\n    translate -0.4 0 0\n  }\n"
                     "  node dummy_list_right {\n    translate 0.4 0 0\n  }\n";
  // The three page spaces stand at x = 0, 0.1 and 0.2, at different places so that they can be
  // told apart.
  for (int i = 1; i <= 3; ++i) text += "  node dummy_info_page0" + std::to_string(i) + " {\n" + at(0.1f * f32(i - 1), 0) + "  }\n";
  text += rect("dial_area", 4.0f, 4.0f, 0, 0) + rect("text_area", 0.36f, 0.3f, 0, 0) + rect("clip", 0.4f, 0.34f, 0, 0) +
          rect("hdr", 0.4f, 0.06f, 0, 0.25f) + rect("left_area", 0.06f, 0.3f, -0.26f, 0) +
          rect("right_area", 0.06f, 0.3f, 0.26f, 0) + rect("arrow_l", 0.05f, 0.1f, -0.29f, 0) +
          rect("arrow_r", 0.05f, 0.1f, 0.29f, 0);
  text += quad("bg1", "c1", 0.38f, 0.38f, 0.01f, -0.01f) + quad("bg2", "c2", 0.38f, 0.38f, 0.02f, -0.02f);
  // The background pages use only c1 and c2. These tiny quads at x = 5, well away from the panel,
  // see to it that c3 and c4 are used by a mesh too.
  for (int i = 1; i <= 4; ++i) text += quad("cq" + std::to_string(i), "c" + std::to_string(i), 0.01f, 0.01f, 5, f32(i));
  return text + "}\n";
}

// One model serves each page slot of the movie. The rectangle names are those that bookMovie gives
// to a page's heading, text and clip nodes.
std::string pageModel() {
  return tint("sheet", "0.2 0.3 0.8", 1) + "node page {\n" + quad("sheet", "sheet", 0.36f, 0.36f, 0, 0) +
         rect("page_hdr", 0.34f, 0.06f, 0, 0.15f) + rect("page_text", 0.34f, 0.24f, 0, -0.03f) +
         rect("page_clip", 0.36f, 0.3f, 0, -0.03f) + "}\n";
}

std::string frameModel() {
  return "material pic effect gui_textured.fx priority 3\nparam textureSampler texture white.rvt\n"
         "node frame {\n" + quad("pic", "pic", 0.1f, 0.1f, -0.25f, 0.25f) + quad("view", "pic", 0.11f, 0.11f, -0.25f, 0.25f) +
         "}\n";
}

// Ends with a line break, so callers can append the next node or a closing brace straight after
// it.
std::string textNode(const std::string& name, const std::string& rectangle) {
  return name + " = { Class = cGUIRVDynamicTextNode Rectangle = " + rectangle +
         " Alpha = 1 Color = 16777215 FontSize = 6 VAlign = 2 HAlign = 4 }\n";
}

// The movie; `pages` page slots, the arrows and side areas when asked.
std::string bookMovie(int pages, bool arrows) {
  // Builds the text from top to bottom with the braces of Root and BookPanel left open, so the
  // optional arrows and the page slots added below become children of BookPanel; the return closes
  // both.
  std::string text =
      "Root = { Class = cGUIRVModelNode File = bkframe.rvm\n"
      "  Anim = { Class = cGUIRVAnimNode File = bkanim.rva }\n"
      "  WindowAnim = { Class = cGUIRVAnimNode File = bkanim.rva }\n"
      "  Window = { Class = cGUIRVGroupNode Panel = { Class = cGUIRVPlaneNode Plane = pic }\n"
      "    ViewPanel = { Class = cGUIRVPlaneNode Plane = view } Anim = { Class = cGUIRVAnimNode File = bkanim.rva } }\n"
      "  BookPanel = { Class = cGUIRVModelNode File = bkpanel.rvm\n    " +
      textNode("Header", "hdr") +
      "    Switch = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = dial_area }\n"
      "      Anim = { Class = cGUIRVAnimNode File = bkrva.rva }\n"
      "      ColorMat01 = { Class = cGUIRVMaterialNode Material = c1 } ColorMat02 = { Class = cGUIRVMaterialNode Material = c2 }\n"
      "      ColorMat03 = { Class = cGUIRVMaterialNode Material = c3 } ColorMat04 = { Class = cGUIRVMaterialNode Material = c4 } }\n"
      "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = text_area }\n"
      "    ClipArea = { Class = cGUIRVClipAreaNode Rectangle = clip }\n"
      "    Indicator = { Class = cGUIRVGroupNode }\n"
      "    IndicatorAnim = { Class = cGUIRVAnimNode File = bkind.rva }\n"
      "    BGPage1 = { Class = cGUIRVPlaneNode Plane = bg1 } BGPage2 = { Class = cGUIRVPlaneNode Plane = bg2 }\n";
  if (arrows) {
    text += "    ArrowLeft = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVAnimNode File = bkanim.rva }\n"
            "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = arrow_l } }\n"
            "    ArrowRight = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVAnimNode File = bkanim.rva }\n"
            "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = arrow_r } }\n"
            "    LeftTouchArea = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = left_area } }\n"
            "    RightTouchArea = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = right_area } }\n";
  }
  // The slot names count from 1, while the screen's GetSlot counts from 0. The slots start from
  // the same place, dummy_list, and share one model file.
  for (int p = 1; p <= pages; ++p) {
    text += "    Page" + std::to_string(p) + " = { Class = cGUIRVModelNode File = bkpage.rvm PosDummy = dummy_list\n      " +
            textNode("Header", "page_hdr") + "      Text = { Class = cGUIRVGroupNode " + textNode("Text", "page_text") +
            " }\n      ContentClipArea = { Class = cGUIRVClipAreaNode Rectangle = page_clip } }\n";
  }
  return text + "  } }\n";
}

// A test calls make() for the layer and the screen, open() to fill the string table and go to the
// book, and rest() before it looks at pages, because a turn runs over several frames. m_menu and
// the references from book() point into the layer set and are good only while that set lives.
class BookScreenTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    GUI::log_gui.setLevel(Rv::logNotice);
    if (!OpenRig("book_screen")) return;
    addTextFiles("bktext.rvm");
    // The text material is carried by one very small quad at (5, 5), far from the book, so it
    // belongs to a mesh without appearing near the pages.
    s_rig->addFile("gui/gfx/bktext.rvm",
                   rvtest::writeGuiModel(rvtest::textMaterialLines() +
                                         "node texts {\n  node keeper {\n    mesh quad.obj material text\n"
                                         "    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n}\n"));
    s_rig->addFile("gui/gfx/bkframe.rvm", rvtest::writeGuiModel(frameModel()));
    s_rig->addFile("gui/gfx/bkpanel.rvm", rvtest::writeGuiModel(panelModel()));
    s_rig->addFile("gui/gfx/bkpage.rvm", rvtest::writeGuiModel(pageModel()));
    s_rig->addFile("gui/gfx/bkanim.rva", rvaFile("bkanim", "length 2\nrate 10\nloop 0\nclip in 0 1\nclip out 1 2\n"));
    // With rate 10, "pages" ends at frame 1, which is 0.1 s, and "single" at frame 4, which is 0.4
    // s. The single-page test reads these two times to tell which clip was applied.
    s_rig->addFile("gui/gfx/bkind.rva", rvaFile("bkind", "length 4\nrate 10\nloop 0\nclip pages 0 1\nclip single 1 4\n"));
    s_rig->addFile("gui/gfx/bkrva.rva", rvaFile("bkrva", "length 4\nrate 10\nloop 0\nclip a 0 2\nclip b 2 4\n"));
    // Pictures exist for chapters 1 and 2 only, in both orientations. The missing-picture test
    // depends on there being no p_03.
    for (const char* picture : {"p_01", "p_02", "p_01_p", "p_02_p"}) {
      s_rig->addFile(std::string("gui/gfx/") + picture + ".rvt", rvtest::pixelTexture(200, 100, 50));
    }
    s_rig->addFile("gui/page.cfg", rvtest::kGroupMovie);
    s_rig->addFile("gui/book.cfg", bookMovie(3, true));
    s_rig->addFile("gui/book_bare.cfg", bookMovie(3, false));
    s_rig->initialize();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    // The rig's holder outlives each test, so sounds and orientation left by the one before are
    // reset here.
    s_rig->holder().sounds.clear();
    s_rig->holder().orientation = 0;
  }
  void TearDown() override {
    // The book is left by the normal way back while its layer still exists, then the layers go,
    // then one more frame runs. Clearing m_menu lets this function be called within a test and
    // again at its end: the second call finds no menu and skips the closing.
    if (m_menu && m_menu->GetCurrentScreen()) close();
    m_layers.reset();
    m_menu = nullptr;
    s_rig->frame();
    s_rig->holder().orientation = 0;
    GuiMovieSuite::TearDown();
  }

  // The layer with the start page and the book screen of these keys.
  cBookScreen& make(const std::string& keys = "", const std::string& movie = "book.cfg") {
    // A second call within one test replaces the layer set, and the new set is built before the
    // old one is destroyed; the portrait test closes its book first for that reason of overlap.
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    m_layers->Load("Menu = { Class = cQOMScreenLayer BackgroundMovie = \"page.cfg\"\n"
                   "  Handler = { Class = cTabletScreenLayerHandler }\n"
                   "  Start = { Handler = cGuiRigRecordingScreenHandler Movie = \"page.cfg\" }\n"
                   "  BookScreen = { Handler = { Class = cBookScreen Indicator = cTestRecordingIndicator " +
                   keys + " } Movie = \"" + movie + "\" } }\n");
    m_menu = m_layers->Get<cQOMScreenLayer>("Menu");
    EXPECT_NE(m_menu, nullptr);
    m_menu->Activate(PureString("Start"), 0);
    const s32 orientation = s_rig->holder().orientation;
    // Runs at least two frames, then goes on until the layer has taken the wanted orientation. The
    // limit of 200 keeps a layer that never turns from hanging the suite; the expectation below
    // then fails.
    for (s32 i = 0; i < 200 && (i < 2 || m_menu->GetOrientation() != orientation); ++i) s_rig->frame();
    EXPECT_EQ(m_menu->GetOrientation(), orientation);
    return book();
  }
  cBookScreen& book() const {
    return *dynamic_cast<cBookScreen*>(m_menu->GetScreenByName(PureString("BookScreen"))->GetHandler());
  }
  // The book of these keys under the prefix P, opened from the start page.
  bool open(const std::vector<std::string>& keys, u32 param = 0) {
    fill(m_strings, keys);
    // The book's data has to be set before navigating, since the screen builds its pages on the
    // way in. The screen is given a pointer to m_strings, not to a temporary table.
    book().SetInfo(PureString(""), PureString("P"), &m_strings, PureString("BOOK_TITLE"), 4, 1);
    m_menu->NavForward(PureString("BookScreen"), param, 0);
    return untilRunning("BookScreen");
  }
  // Back to the start page, the book's screen left for good.
  void close(u32 param = 0) {
    m_menu->NavBack(1, 0, param);
    untilRunning("Start");
    const GUI::cGUIScreen* s = m_menu->GetScreenByName(PureString("BookScreen"));
    // The start page can be running while the book is still on its way out, so this waits for the
    // book's own phase to become idle before a test opens it again or destroys it.
    for (s32 i = 0; i < 60 && s->GetPhase() != GUI::cGUIScreen::kIdle; ++i) s_rig->frame();
  }
  bool untilRunning(const char* name, s32 n = 60) {
    for (s32 i = 0; i < n; ++i) {
      const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
      // The state is looked at before each frame, so a screen that already runs costs no frame.
      // The current screen may be null here and is simply waited for.
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      s_rig->frame();
    }
    return false;
  }
  // Frames until the strip rests with one live page (at most n).
  bool rest(s32 n = 300) {
    for (s32 i = 0; i < n; ++i) {
      // The three conditions are needed together: after a turn the dial may have stopped while the
      // page left behind is still live. A book without pages never has a live page and so never
      // rests, which is why that test doesn't call this.
      if (!book().IsScrolling() && book().GetDial()->GetState() == Dial::STATE_IDLE && book().GetActivePageCount() == 1) {
        return true;
      }
      s_rig->frame();
    }
    return false;
  }
  bool press(s32 code) {
    GUI::sButtonEventData e;
    e.m_Button = code;
    e.m_Kind = GUI::sButtonEventData::kPressed;
    // Goes straight to the screen's handler and runs no frame; the result tells whether the key
    // was taken, not whether a page turned.
    return book().OnButtonEvent(e);
  }
  // A drag of `fraction` of the dial's area to the left (negative: to the
  // right) at `speed` (its sign the same), let go to settle.
  void flick(f32 fraction, f32 speed) {
    // Follows the order of a real drag: start, move, let go. The speed is written into the
    // scroller after the start and before the release, so the speed tests know it exactly, and the
    // fraction is negated because a drag to the left has a negative x but turns forwards.
    cBookPaneDialSwitch& dial = *book().GetDial();
    dial.StartTouchSwitch();
    dial.GetScroller().m_Velocity = speed;
    dial.UpdateDialAnim(Rv::Point2_float{-fraction, 0.0f});
    dial.FinishTouchSwitch();
  }
  std::vector<std::string> sounds() const { return rvtest::GuiSoundTable::Names(s_rig->holder().sounds); }
  iptest::RecordingIndicator& indicator() const {
    return *dynamic_cast<iptest::RecordingIndicator*>(book().GetComponentGroup()->GetComponent(cBookScreen::kIndicatorId));
  }
  // The text the live page shows.
  static std::string shown(const cBookScreen::sActivePage& page) {
    const Rv::PureUcs2 text = page.m_BookPage->m_Text->GetShownText();
    // Narrows each UTF-16 unit to a char, which is fine for the keys used as texts here, as they
    // are ASCII.
    return std::string(text.data(), text.data() + text.length());
  }
  std::string heading() const {
    auto* text = dynamic_cast<cDynamicTextComponent*>(book().GetComponentGroup()->GetComponent(cBookScreen::kHeadingId));
    // With MoveWholePage the screen has no heading of its own, so a missing component gives a
    // marker text instead of a crash.
    if (!text) return "(none)";
    const Rv::PureUcs2 t = text->GetText();
    return std::string(t.data(), t.data() + t.length());
  }

  // Three pages in two chapters: pages 0 and 1 share the heading and picture of chapter 1, page 2
  // has those of chapter 2. Going from 0 to 1 therefore changes only the text, from 1 to 2 the
  // picture as well.
  const std::vector<std::string> kThreePages = {"P_01_HEAD", "P_01_1", "P_01_2", "P_02_HEAD", "P_02_1"};

  // Declared before m_layers and so destroyed after it, because the book screen holds a pointer to
  // this table.
  StringTable m_strings;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
};

TEST_F(BookScreenTest, ComponentsAndSlotsAreMadeFromTheMovie) {
  struct Case {
    const char* keys;
    const char* movie;
    std::vector<s32> present, absent;
  };
  // Each row lists component ids that have to exist and ids that must not. Pages that move whole
  // drop ids 0 and 2, and a movie without arrow nodes drops 5 and 6 without the set-up failing.
  const Case cases[] = {
      {"", "book.cfg", {0, 1, 2, 4, 5, 6, 64 + 6, 64 + 7, 64 + 8}, {3}},
      {"MoveWholePage = 1", "book.cfg", {1, 4, 5, 6}, {0, 2, 3}},
      {"", "book_bare.cfg", {0, 1, 2, 4}, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + c.movie);
    cBookScreen& b = make(c.keys, c.movie);
    for (s32 id : c.present) EXPECT_NE(b.GetComponentGroup()->GetComponent(id), nullptr) << id;
    for (s32 id : c.absent) EXPECT_EQ(b.GetComponentGroup()->GetComponent(id), nullptr) << id;
    EXPECT_NE(dynamic_cast<cBookPaneDialSwitch*>(b.GetComponentGroup()->GetComponent(cBookScreen::kDialId)), nullptr);
    for (s32 i = 0; i < cBookScreen::kSlotCount; ++i) {
      EXPECT_NE(b.GetSlot(i).m_Text, nullptr);
      EXPECT_TRUE(b.GetSlot(i).m_PageNode.IsValid()) << i;
      EXPECT_TRUE(b.GetSlot(i).m_HeadingNode.IsValid()) << i;
      EXPECT_TRUE(b.GetSlot(i).m_ClipNode.IsValid()) << i;
      // The slots are bound to their nodes as soon as the screen is made, but none is taken until
      // a book is opened.
      EXPECT_FALSE(b.GetSlot(i).m_InUse);
    }
    EXPECT_EQ(b.GetBGPageCount(), 2);
    // Each row needs a layer of its own, so the one just checked is taken down completely before
    // the next is made.
    TearDown();
  }
}

TEST_F(BookScreenTest, ArrowsKeysAndAFlickEachTurnOnePage) {
  make();
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  EXPECT_EQ(book().GetCurrentPage(), 0);
  EXPECT_EQ(shown(book().GetActivePage(0)), "P_01_1");
  EXPECT_EQ(heading(), "P_01_HEAD");
  struct Step {
    const char* how;
    s32 page;
  };
  // The pages follow on from each other: 0, right to 1, key 29 to 2, left back to 1, key 28 back
  // to 0, key 5 stays at 0, and two flicks lead to 1 and 2.
  const Step steps[] = {{"right arrow", 1}, {"key 29", 2}, {"left arrow", 1}, {"key 28", 0},
                        {"key 5", 0},       {"flick", 1},  {"flick", 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.how);
    const std::string how = s.how;
    if (how == "right arrow") book().OnComponentEvent(0, cBookScreen::kArrowRightId);
    if (how == "left arrow") book().OnComponentEvent(0, cBookScreen::kArrowLeftId);
    if (how == "key 29") EXPECT_TRUE(press(29));
    if (how == "key 28") EXPECT_TRUE(press(28));
    if (how == "key 5") EXPECT_FALSE(press(5)) << "with automatic navigation right is the focus's";
    if (how == "flick") flick(0.6f, 30.0f);
    ASSERT_TRUE(rest());
    EXPECT_EQ(book().GetCurrentPage(), s.page);
    // Checks that the page left behind was released, and that the one still live is the current
    // page.
    ASSERT_EQ(book().GetActivePageCount(), 1);
    EXPECT_EQ(book().GetActivePage(0).m_Page, s.page);
  }
  EXPECT_EQ(shown(book().GetActivePage(0)), "P_02_1");
  EXPECT_EQ(heading(), "P_02_HEAD");
  // A focus or value event of an arrow turns nothing.
  book().OnComponentEvent(1, cBookScreen::kArrowRightId);
  s_rig->frames(5);
  EXPECT_EQ(book().GetCurrentPage(), 2);
}

TEST_F(BookScreenTest, WithoutAutomaticNavigationLeftAndRightTurnAndUpAndDownScrollTheText) {
  make("UseAutoNav = 0");
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  // The same key was refused with automatic navigation on. Switched off, 5 turns forwards and 6
  // backwards.
  EXPECT_TRUE(press(5));
  ASSERT_TRUE(rest());
  EXPECT_EQ(book().GetCurrentPage(), 1);
  EXPECT_TRUE(press(6));
  ASSERT_TRUE(rest());
  EXPECT_EQ(book().GetCurrentPage(), 0);
  // A held key turns nothing.
  GUI::sButtonEventData held;
  held.m_Button = 29;
  held.m_Kind = GUI::sButtonEventData::kHeld;
  // Key 29 turns a page when pressed, but as a held key it is not taken, so holding it down
  // doesn't run through the book.
  EXPECT_FALSE(book().OnButtonEvent(held));
  EXPECT_FALSE(press(3));
}

TEST_F(BookScreenTest, ATapOnASideAreaTurnsTowardsIt) {
  make();
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  // The ray runs from z = 5 to z = -5 and meets the panel's plane z = 0 at the given x. It then
  // waits for the book to rest, so the page can be read right after the call.
  const auto tap = [&](f32 x) {
    GUI::sGestureData g;
    g.m_Type = GUI::sGestureData::kTap;
    g.m_Flags = GUI::sGestureData::kConverted;
    g.m_Point = Rv::Point3_float{x, 0.0f, 5.0f};
    g.m_Vector = Rv::Vector3_float{0.0f, 0.0f, -10.0f};
    book().OnGestureEvent(g);
    return rest();
  };
  ASSERT_TRUE(tap(0.26f));
  EXPECT_EQ(book().GetCurrentPage(), 1);
  ASSERT_TRUE(tap(-0.26f));
  EXPECT_EQ(book().GetCurrentPage(), 0);
  ASSERT_TRUE(tap(0.0f));
  EXPECT_EQ(book().GetCurrentPage(), 0) << "between the areas";
  GUI::sGestureData taken;
  taken.m_Flags = GUI::sGestureData::kConsumed;
  taken.m_Point = Rv::Point3_float{0.26f, 0.0f, 5.0f};
  taken.m_Vector = Rv::Vector3_float{0.0f, 0.0f, -10.0f};
  book().OnGestureEvent(taken);
  ASSERT_TRUE(rest());
  EXPECT_EQ(book().GetCurrentPage(), 0) << "a gesture handled already";
}

TEST_F(BookScreenTest, ALongTextScrollsAndAMissingKeyReadsAsTheTablesMissingText) {
  make();
  fill(m_strings, {"P_01_HEAD", "P_01_1"});
  std::u16string text;
  // Sixty times 22 characters make 1320, far more than the page's text rectangle can show, so the
  // text has to become scrollable.
  for (int i = 0; i < 60; ++i) text += u"Many words on a page. ";
  m_strings.addData(PureString("P_01_1"), Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), s32(text.size())));
  // The steps of open() are written out here because open() fills the table anew and would replace
  // the long text by the short key.
  book().SetInfo(PureString(""), PureString("P"), &m_strings, PureString("NO_SUCH_TITLE"), 4, 1);
  m_menu->NavForward(PureString("BookScreen"), 0, 0);
  ASSERT_TRUE(untilRunning("BookScreen"));
  ASSERT_TRUE(rest());
  cScrollableTextComponent& page = *book().GetActivePage(0).m_BookPage->m_Text;
  EXPECT_TRUE(page.IsScrollable());
  EXPECT_EQ(page.GetOffset(), 0.0f);
  // Button 31 held scrolls it down (4 would too without automatic
  // navigation).
  GUI::sButtonEventData down;
  down.m_Button = 31;
  down.m_Kind = GUI::sButtonEventData::kHeld;
  // One held event goes with each frame, as scrolling builds up over time and a single event might
  // move too little to see.
  for (s32 i = 0; i < 30; ++i) {
    EXPECT_TRUE(book().OnButtonEvent(down));
    s_rig->frame();
  }
  EXPECT_GT(page.GetOffset(), 0.0f);
  // The title key was never put in the table. The lookup gives the table's placeholder text and
  // not an empty string.
  const Rv::PureUcs2 missing = book().TextOf(PureString("NO_SUCH_TITLE"));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(missing.data()), std::size_t(missing.length())),
            u"NOT_LOCALIZED_YET");
}

TEST_F(BookScreenTest, ATurnSoundsAboveSpeedFifteenOnly) {
  // Made before the screen, so the sound names are known by the time a page turns.
  rvtest::GuiSoundTable table(*s_rig);
  make();
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  struct Case {
    f32 fraction, speed;
    std::vector<std::string> sounds;
  };
  // The limit itself is silent: 15.0 gives nothing and 15.5 sounds. For turns to the right the
  // sign and the sound name change, so -15 is silent again and -40 plays the name without the "r".
  const Case cases[] = {{0.6f, 15.0f, {}},    {0.6f, 10.0f, {}},  {0.6f, 15.5f, {"page_turn04r"}},
                        {0.6f, 40.0f, {"page_turn04r"}}, {-0.6f, -15.0f, {}}, {-0.6f, -40.0f, {"page_turn04"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    const s32 before = book().GetCurrentPage();
    s_rig->holder().sounds.clear();
    flick(c.fraction, c.speed);
    ASSERT_TRUE(rest());
    // Turning back one page is written as plus 2 modulo 3, which keeps the number from going
    // negative. From page 0 the cases lead to 1, 2, 0, 1, then back to 0 and 2, so both ends of
    // the book are crossed.
    EXPECT_EQ(book().GetCurrentPage(), (before + (c.fraction > 0 ? 1 : 2)) % 3);
    EXPECT_EQ(sounds(), c.sounds);
  }
  // A button turn backwards at the button speed (25) sounds the other way.
  s_rig->holder().sounds.clear();
  EXPECT_TRUE(press(28));
  ASSERT_TRUE(rest());
  EXPECT_EQ(sounds(), std::vector<std::string>{"page_turn04"});
}

TEST_F(BookScreenTest, APictureLoadsOncePerChapterAndFadesOutAndIn) {
  make();
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  cBookImageHolder& holder = *book().GetImageHolder();
  // rest() looks at the pages only, so the picture's fade is waited for separately.
  for (s32 i = 0; i < 30 && holder.GetState() != cBookImageHolder::kIdle; ++i) s_rig->frame();
  EXPECT_EQ(str(holder.GetPath()), "p_01.rvt");
  EXPECT_EQ(holder.GetLoadCount(), 1);
  EXPECT_EQ(holder.GetState(), cBookImageHolder::kIdle);
  // The same chapter: nothing reloads or fades.
  press(29);
  ASSERT_TRUE(rest());
  // Page 1 belongs to the same chapter and has the same picture name, so the count stays at 1.
  EXPECT_EQ(holder.GetLoadCount(), 1);
  EXPECT_EQ(holder.GetState(), cBookImageHolder::kIdle);
  // The next chapter: out, the new texture, in.
  press(29);
  std::vector<s32> states;
  for (s32 i = 0; i < 120; ++i) {
    // A state is noted only when it differs from the last one, which turns 120 frames into a short
    // sequence. The look comes before the frame, so the first entry is the idle state right after
    // the key press.
    if (states.empty() || states.back() != holder.GetState()) states.push_back(holder.GetState());
    s_rig->frame();
  }
  EXPECT_EQ(str(holder.GetPath()), "p_02.rvt");
  EXPECT_EQ(holder.GetLoadCount(), 2);
  // A picture file loads at once: the frame after the fade out shows the
  // new one fading in.
  EXPECT_EQ(states, (std::vector<s32>{cBookImageHolder::kIdle, cBookImageHolder::kFadingOut, cBookImageHolder::kFadingIn,
                                      cBookImageHolder::kIdle}));
  EXPECT_NE(holder.GetShownTexture().GetTexture(), nullptr);
}

TEST_F(BookScreenTest, PortraitPicturesAndAMissingPictureLeaveTheWindowEmpty) {
  s_rig->holder().orientation = 1;
  make("UseOrientationForImageName = 1");
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  // The chapter's picture is p_01.rvt; the orientation option and the portrait screen together
  // make it p_01_p.rvt.
  EXPECT_EQ(str(book().GetImageHolder()->GetPath()), "p_01_p.rvt");
  close();
  // A chapter whose picture is not there: the window stays empty, quietly.
  s_rig->holder().orientation = 0;
  make();
  // Three chapters with one page each, so page 2 is chapter 3, whose picture p_03.rvt was never
  // added to the rig.
  ASSERT_TRUE(open({"P_01_HEAD", "P_01_1", "P_02_HEAD", "P_02_1", "P_03_HEAD", "P_03_1"}));
  ASSERT_TRUE(rest());
  EXPECT_TRUE(press(28));  // back from the first page: the last, of chapter 3
  ASSERT_TRUE(rest());
  ASSERT_EQ(book().GetCurrentPage(), 2);
  s_rig->frames(60);
  cBookImageHolder& holder = *book().GetImageHolder();
  EXPECT_EQ(str(holder.GetPath()), "p_03.rvt");
  // A picture that can't be found leaves the holder waiting in this state, even after 60 frames,
  // and the null texture below shows that chapter 1's picture doesn't stay in the window.
  EXPECT_EQ(holder.GetState(), cBookImageHolder::kLoading);
  EXPECT_EQ(holder.GetShownTexture().GetTexture(), nullptr);
}

TEST_F(BookScreenTest, AFourthPageTakesTheSlotOfThePageFurthestFromTheCurrentOne) {
  make();
  ASSERT_TRUE(open({"P_01_HEAD", "P_01_1", "P_01_2", "P_01_3", "P_01_4", "P_01_5"}));
  ASSERT_TRUE(rest());
  cBookScreen& b = book();
  ASSERT_EQ(b.GetCurrentPage(), 0);
  b.ActivatePage(1);
  // Pages 0, 1 and 4 now fill the three slots. With page 0 current, page 4 is 4 away and page 1
  // only 1, so page 4 is the one to give way.
  b.ActivatePage(4);
  ASSERT_EQ(b.GetActivePageCount(), 3);
  // The slot number is copied out now, because the entry for page 4 is gone after the next
  // activation.
  const s32 slotOf4 = b.FindActivePage(4)->m_Slot;
  b.ActivatePage(2);
  ASSERT_EQ(b.GetActivePageCount(), 3);
  EXPECT_EQ(b.FindActivePage(4), nullptr);
  ASSERT_NE(b.FindActivePage(2), nullptr);
  EXPECT_EQ(b.FindActivePage(2)->m_Slot, slotOf4);
  // Page indices start at 0 and text keys at 1, so page 2 shows P_01_3. The reused slot has to
  // show the new text and not that of page 4.
  EXPECT_EQ(shown(*b.FindActivePage(2)), "P_01_3");
  EXPECT_NE(b.FindActivePage(0), nullptr);
  EXPECT_NE(b.FindActivePage(1), nullptr);
  // Activating a live page again changes nothing; a page outside the book
  // shows no text.
  b.ActivatePage(2);
  EXPECT_EQ(b.GetActivePageCount(), 3);
  // Frees a slot first, so that page 9 doesn't push out another page. The book has five pages;
  // index 9 still becomes live, but with an empty text.
  b.DeactivatePage(1);
  b.ActivatePage(9);
  EXPECT_EQ(shown(*b.FindActivePage(9)), "");
}

TEST_F(BookScreenTest, ASinglePageBookTakesTheButtonsButTurnsNothing) {
  make();
  ASSERT_TRUE(open({"P_01_HEAD", "P_01_1"}));
  ASSERT_TRUE(rest());
  cBookScreen& b = book();
  EXPECT_EQ(b.GetCurrentPage(), 0);
  // With nothing to turn to, the signs of further pages are hidden: the background pages here and
  // the arrows below.
  for (s32 i = 0; i < b.GetBGPageCount(); ++i) EXPECT_FALSE(b.GetBGPage(i).GetNode()->IsVisible()) << i;
  for (s32 id : {s32(cBookScreen::kArrowLeftId), s32(cBookScreen::kArrowRightId)}) {
    EXPECT_FALSE(b.GetComponentGroup()->GetComponent(id)->IsActive()) << id;
  }
  cGameGUIRVAnim* anim = b.GetIndicatorAnim().AsAnim();
  ASSERT_NE(anim, nullptr);
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.4f) << "the end of clip 1";
  for (s32 code : {5, 6, 28, 29}) {
    SCOPED_TRACE(code);
    // Keys 28 and 29 are taken even though no page turns, so they don't go on to something else.
    // Keys 5 and 6 are left to the automatic navigation.
    EXPECT_EQ(press(code), code == 28 || code == 29);
    s_rig->frames(5);
    EXPECT_EQ(b.GetCurrentPage(), 0);
    EXPECT_EQ(b.GetDial()->GetState(), Dial::STATE_IDLE);
  }
  b.OnComponentEvent(0, cBookScreen::kArrowRightId);
  s_rig->frames(5);
  EXPECT_EQ(b.GetCurrentPage(), 0);
  close();
  // Several pages: the background pages show, the arrows run, the
  // indicator's pose is the end of clip 0.
  ASSERT_TRUE(open(kThreePages));
  for (s32 i = 0; i < b.GetBGPageCount(); ++i) EXPECT_TRUE(b.GetBGPage(i).GetNode()->IsVisible()) << i;
  EXPECT_TRUE(b.GetComponentGroup()->GetComponent(cBookScreen::kArrowRightId)->IsActive());
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.1f);
  EXPECT_EQ(indicator().size, 3);
}

TEST_F(BookScreenTest, ABookOfNoPagesShowsItsTitleAndOnlyBackWorks) {
  make();
  // The keys start with Q while open() asks for the prefix P, so the book is created from a filled
  // table and still has no pages.
  ASSERT_TRUE(open({"Q_01_HEAD", "Q_01_1"}));
  cBookScreen& b = book();
  EXPECT_EQ(b.GetPageCount(), 0);
  // No page is current, which is told by -1 because 0 would be a valid page.
  EXPECT_EQ(b.GetCurrentPage(), -1);
  EXPECT_FALSE(b.GetDial()->IsActive());
  EXPECT_EQ(b.GetActivePageCount(), 0);
  // Turning and scrolling keys are sent alike. There is no live page to act on, so the checks
  // after it are that nothing becomes live and the title stays.
  for (s32 code : {5, 6, 28, 29, 4, 7, 30, 31}) press(code);
  b.OnComponentEvent(0, cBookScreen::kArrowLeftId);
  s_rig->frames(10);
  EXPECT_EQ(b.GetActivePageCount(), 0);
  EXPECT_EQ(str(b.GetTitleKey()), "BOOK_TITLE");
  close();
  EXPECT_EQ(m_menu->GetCurrentScreen()->GetName(), PureString("Start"));
}

TEST_F(BookScreenTest, PagesThatMoveWholeShowTheirOwnHeadings) {
  make("MoveWholePage = 1");
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  // Looks at the heading in the page's own slot, not at the screen's heading, which doesn't exist
  // in this mode.
  const auto headingOf = [](const cBookScreen::sActivePage& page) {
    cRenderableTextObject* text = page.m_BookPage->m_HeadingNode.AsText();
    return text && text->HasText();
  };
  EXPECT_TRUE(book().GetActivePage(0).m_BookPage->m_HeadingNode.IsVisible());
  EXPECT_TRUE(headingOf(book().GetActivePage(0)));
  // While turning the two live pages each carry a heading.
  press(29);
  s_rig->frames(3);
  // Three frames into the turn both the old and the new page are live, the moment when each needs
  // a heading of its own.
  ASSERT_EQ(book().GetActivePageCount(), 2);
  for (s32 i = 0; i < 2; ++i) EXPECT_TRUE(headingOf(book().GetActivePage(i))) << i;
  ASSERT_TRUE(rest());
  EXPECT_EQ(book().GetCurrentPage(), 1);
}

TEST_F(BookScreenTest, ReturningWith255ShowsThePageLeftANewOpeningThePageZero) {
  // Has to listen before the first opening, or that entry would be missing from the count at the
  // end.
  rvtest::GuiEventRecorder events;
  make();
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  press(29);
  ASSERT_TRUE(rest());
  press(29);
  ASSERT_TRUE(rest());
  ASSERT_EQ(book().GetCurrentPage(), 2);
  // To another screen and back with 255.
  m_menu->NavForward(PureString("Start"), 0, 255);
  ASSERT_TRUE(untilRunning("Start"));
  // The parameter 255 marks a return: the screen keeps its current page 2. The later open() passes
  // 0 and starts at page 0.
  m_menu->NavForward(PureString("BookScreen"), 255, 0);
  ASSERT_TRUE(untilRunning("BookScreen"));
  ASSERT_TRUE(rest());
  EXPECT_EQ(book().GetCurrentPage(), 2);
  EXPECT_EQ(shown(book().GetActivePage(0)), "P_02_1");
  close();
  ASSERT_TRUE(open(kThreePages));
  ASSERT_TRUE(rest());
  EXPECT_EQ(book().GetCurrentPage(), 0);
  // Each opening announced itself with the title key.
  size_t announced = 0;
  for (const std::string& line : events.lines) {
    announced += line == "cPinballOnEnterScreenWithParamEvent BookScreen param BOOK_TITLE";
  }
  // The book screen is entered three times in all, but only the two openings with parameter 0
  // count.
  EXPECT_EQ(announced, 2u) << "the return with 255 is no new entry";
}

TEST_F(BookScreenTest, TheRVADialColoursItsMaterialsFromTheOptionOn) {
  make("UseRVA = 1 DialSwitch = cBookPaneRVADialSwitch");
  ASSERT_TRUE(open({"P_01_HEAD", "P_01_1", "P_01_2", "P_01_3", "P_01_4", "P_01_5"}));
  auto* rva = dynamic_cast<cBookPaneRVADialSwitch*>(book().GetDial());
  ASSERT_NE(rva, nullptr);
  // The movie has four colour nodes but the list below only three colours, so the choice has to
  // wrap around.
  ASSERT_EQ(rva->GetColorNodeCount(), 4);
  EXPECT_EQ(rva->GetPageSpaceCount(), 3);
  Rv::DynamicArray<s32> colours;
  // The colours differ only in the red byte, 1, 2 and 3, so red alone identifies each of them.
  for (s32 c : {0x010000, 0x020000, 0x030000}) colours.add(c);
  const auto red = [&](s32 k) {
    Rv::EffectMaterial* material = rva->GetColorNode(k).AsMaterial(0);
    const float* v = material->parameters[material->getParameterIndexByName("color")].value;
    // Turns the stored fraction back into the byte, rounded, and takes off 1 to get the index:
    // 0x020000 is stored as 2/255, which gives 2 and then index 1.
    return int(v[0] * 255.0f + 0.5f) - 1;  // the colour's index
  };
  struct Case {
    s32 option;
    std::vector<int> expected;
  };
  // Node k gets colour (option + k) modulo 3: option 0 gives 0, 1, 2, 0 and option 2 gives 2, 0,
  // 1, 2.
  for (const Case& c : {Case{0, {0, 1, 2, 0}}, Case{2, {2, 0, 1, 2}}}) {
    rva->SetColors(c.option, colours);
    for (s32 k = 0; k < 4; ++k) EXPECT_EQ(red(k), c.expected[std::size_t(k)]) << c.option << " " << k;
  }
  // An empty list colours nothing: the last colours stay.
  rva->SetColors(1, Rv::DynamicArray<s32>());
  for (s32 k = 0; k < 4; ++k) EXPECT_EQ(red(k), (std::vector<int>{2, 0, 1, 2})[std::size_t(k)]) << k;
}

}  // namespace
