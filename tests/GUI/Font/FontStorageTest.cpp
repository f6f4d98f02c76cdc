// The font storage's names and indices, its upload of fonts that are not
// on the context, and embedded fonts: a slot naming a font file draws with
// it, a slot naming none (or a missing file) has no glyph and no upload.
#include "FontRig.h"

#include "GUI/Font/GUIEmbeddedFont.h"
#include "GUI/Font/GUIRVFont.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rvtest::FontRig;

class FontStorage : public FontRig {
 protected:
  void SetUp() override {
    FontRig::SetUp();
    // Two 8 x 4 RGBA fonts: 'A' and 'B' in a.fnt, 'C' in c.fnt.
    rvtest::runPython("DIR = '" + m_dir + "'\n" + R"(
import struct
def font(name, entries):
    data = struct.pack('<3H', 2, 8, 4) + bytes(128) + struct.pack('<2H', 4, len(entries))
    for entry in entries:
        data += struct.pack('<4H', *entry)
    open(DIR + '/' + name, 'wb').write(data)
font('a.fnt', [(65, 0, 0, 3), (66, 3, 0, 5)])
font('c.fnt', [(63, 0, 0, 2), (67, 2, 0, 6)])
)");
  }
  s32 index(const char* name) const { return m_storage->ClaimFontIndex(view(name)); }
};

TEST_F(FontStorage, NamesAreFontPathPlusNameAndTheFirstOfANameStays) {
  m_storage->Initialize();
  m_storage->CreateRVFont(view("a.fnt"));
  m_storage->CreateEmbeddedFont(view("Title"), view("c.fnt"));
  m_storage->CreateRVFont(view("c.fnt"));
  // Listed twice under the same name: loaded once, the first index stays.
  m_storage->CreateRVFont(view("a.fnt"));
  m_storage->CreateEmbeddedFont(view("Title"), view("a.fnt"));
  m_storage->CreateEmbeddedFont(view("a.fnt"), view(""));
  ASSERT_EQ(m_storage->GetFontCount(), 3);
  EXPECT_EQ(index("a.fnt"), 0);
  EXPECT_EQ(index("Title"), 1);
  EXPECT_EQ(index("c.fnt"), 2);
  EXPECT_EQ(index("title"), -1);
  EXPECT_EQ(index("a.fn"), -1);
  EXPECT_EQ(m_recorder.count("texImage2D"), 3u);  // each font file once, at once
  // The embedded slot still stands for c.fnt.
  EXPECT_TRUE(m_storage->GetFont(1)->HasGlyph('C'));

  // Another font folder: the same names are other fonts.
  m_holder.fontPath = m_dir + "/other/";
  EXPECT_EQ(index("a.fnt"), -1);
}

TEST_F(FontStorage, UploadPutsBackFontsThatAreNotOnTheContext) {
  m_storage->CreateRVFont(view("a.fnt"));
  m_storage->CreateEmbeddedFont(view("Title"), view("c.fnt"));
  m_storage->CreateEmbeddedFont(view("None"), view(""));
  for (s32 i = 0; i < 2; ++i) {
    EXPECT_TRUE(m_storage->GetFont(i)->IsUploaded());
    m_storage->GetFont(i)->RemoveFrom(*m_context);
    EXPECT_FALSE(m_storage->GetFont(i)->IsUploaded());
  }
  m_recorder.clear();
  m_holder.freeTextures = true;
  m_storage->Upload();
  EXPECT_EQ(m_recorder.count("texImage2D"), 2u);
  for (s32 i = 0; i < 2; ++i) EXPECT_TRUE(m_storage->GetFont(i)->IsUploaded());
  // With the holder's answer, the main-memory pixels went.
  EXPECT_EQ(static_cast<GUI::cGUIRVFont*>(m_storage->GetFont(0))->Atlas().m_pixels, nullptr);
  m_recorder.clear();
  m_storage->Upload();
  EXPECT_EQ(m_recorder.count("texImage2D"), 0u);
}

TEST_F(FontStorage, EmbeddedSlotDrawsWithItsFontFileOrAnswersNoGlyph) {
  m_storage->CreateEmbeddedFont(view("Title"), view("c.fnt"));
  m_storage->CreateEmbeddedFont(view("None"), view(""));
  m_storage->CreateEmbeddedFont(view("Missing"), view("no_such.fnt"));
  ASSERT_EQ(m_storage->GetFontCount(), 3);
  EXPECT_EQ(m_log.messages.size(), 0u);  // a missing default file is asked for, not opened

  auto* title = static_cast<GUI::cGUIEmbeddedFont*>(m_storage->GetFont(index("Title")));
  ASSERT_NE(title->m_Font, nullptr);
  EXPECT_TRUE(title->m_Owns);
  EXPECT_TRUE(title->IsUploaded());
  EXPECT_EQ(title->m_Texture, static_cast<Rv::Texture*>(&title->m_Font->Atlas()));
  EXPECT_EQ(title->m_Height, 4);
  EXPECT_TRUE(title->HasGlyph('C'));
  EXPECT_FALSE(title->HasGlyph('A'));
  EXPECT_EQ(title->GetGlyphInfo('C'), title->m_Font->GetGlyphInfo('C'));
  EXPECT_EQ(title->GetGlyphInfo('C')->m_Width, 6);
  EXPECT_EQ(title->GetGlyphInfo('Z')->m_Width, 2);  // the font file's stand-in

  m_recorder.clear();
  for (const char* name : {"None", "Missing"}) {
    SCOPED_TRACE(name);
    GUI::cGUIBasicFont* slot = m_storage->GetFont(index(name));
    EXPECT_FALSE(slot->IsUploaded());
    EXPECT_FALSE(slot->HasGlyph('A'));
    EXPECT_FALSE(slot->HasGlyph(0));
    EXPECT_EQ(slot->GetGlyphInfo('A'), nullptr);
    EXPECT_EQ(slot->m_Texture, nullptr);
    slot->Upload(*m_context, false);
    slot->RemoveFrom(*m_context);
    EXPECT_FALSE(slot->IsUploaded());
    slot->Destroy(*m_graphics);
  }
  m_storage->Upload();
  EXPECT_EQ(m_recorder.count("texImage2D"), 0u);
  EXPECT_EQ(m_recorder.count("deleteTextures"), 0u);

  // The slot uploads and removes its font once each, and Destroy takes an
  // owned font off the context and empties the slot.
  title->Upload(*m_context, false);
  EXPECT_EQ(m_recorder.count("texImage2D"), 0u);
  title->RemoveFrom(*m_context);
  title->RemoveFrom(*m_context);
  EXPECT_EQ(m_recorder.count("deleteTextures"), 1u);
  title->Upload(*m_context, false);
  title->Destroy(*m_graphics);
  EXPECT_EQ(m_recorder.count("deleteTextures"), 2u);
  EXPECT_EQ(title->m_Font, nullptr);
  EXPECT_FALSE(title->HasGlyph('C'));
  EXPECT_FALSE(title->IsUploaded());
}

TEST_F(FontStorage, AFontFileThatCannotBeOpenedIsLoggedAndGetsNoIndex) {
  m_storage->CreateRVFont(view("a.fnt"));
  m_storage->CreateRVFont(view("no_such.fnt"));
  ASSERT_EQ(m_log.messages.size(), 1u);
  EXPECT_EQ(m_log.messages[0], "font file '" + m_dir + "/no_such.fnt' cannot be opened");
  EXPECT_EQ(index("no_such.fnt"), -1);
  EXPECT_EQ(m_storage->GetFontCount(), 1);
  EXPECT_TRUE(m_storage->GetFont(0)->HasGlyph('B'));
}

}  // namespace
