// A runtime message and its timer saved inline, read by an independent
// decoder written with Python's struct module: the full record with the
// timer's nested inside it, the back-reference of a second meeting in the
// same pass, the full record again in the next pass; and the same bytes
// from equal states, whatever the objects' addresses.
#include "DotMatrix/MessageTimers.h"
#include "DotMatrix/Msg.h"

#include "support/Command.h"
#include "support/MessageRig.h"
#include "support/SavedBytesCheck.h"
#include "support/TableDoubles.h"

#include "Engine/DataBufferIOHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using rvtest::MessageRig;

namespace {

constexpr u32 kVersion = 16;

// Reads dynamic-object values one after the other and prints one line
// each: "none", "ref <key>", or "<class> <key> <name> {<property>=<value>
// ...}" with the properties the record's mask holds.
const char* const kDecoder = R"PY(
import struct
data = open(PATH, 'rb').read()
pos = 0
def take(fmt):
    global pos
    (v,) = struct.unpack_from('<' + fmt, data, pos)
    pos += struct.calcsize('<' + fmt)
    return v
def text():
    global pos
    n = take('B')
    t = data[pos:pos + n].decode('utf-8')
    pos += n
    return t
MSG = [('Key', 's'), ('Font', 'H'), ('Txt', 's'), ('Timer', 'dyn'), ('Horizontal', 's'), ('Vertical', 's'),
       ('StartTime', 'f'), ('PosX', 'f'), ('PosY', 'f'), ('PosValid', '?'), ('ClipOffset', 'f'),
       ('ClipWidth', 'f'), ('ClipLast', 'f'), ('Length', 'f'), ('Width', 'f'), ('Height', 'f'),
       ('First', '?'), ('ReplaceOnly', '?')]
LAYOUT = {'Msg': MSG, 'SimpleTimer': [('Length', 'f'), ('Start', 'f')], 'EndlessTimer': []}
def value():
    global pos
    tag = take('B')
    if tag == 0xFF:
        return 'none'
    key = take('I')
    if tag == 0:
        return 'ref %d' % key
    cls = text()
    name = text()
    props = LAYOUT[cls]
    mask = data[pos:pos + (len(props) + 7) // 8]
    pos += len(mask)
    shown = []
    for i, (prop, kind) in enumerate(props):
        if not (mask[i // 8] >> (i % 8)) & 1:
            continue
        if kind == 'dyn':
            v = '(' + value() + ')'
        elif kind == 's':
            v = text()
        elif kind == 'f':
            v = '%g' % take('f')
        else:
            v = str(take(kind))
        shown.append('%s=%s' % (prop, v))
    return '%s %d %s {%s}' % (cls, key, name, ' '.join(shown))
while pos < len(data):
    print(value())
)PY";

struct Saved {
  std::vector<u8> bytes;
  size_t firstFull = 0, backReference = 0;
};

// The message saved twice in one pass, then once in the next.
Saved saveThrice(VTEngine& engine, const VTPtr<MsgBase>& message) {
  VTDynObjectPVPMsgBase provider;
  Saved saved;
  saved.bytes.resize(4096);
  DataBufferIOHandler out(saved.bytes.data(), static_cast<int>(saved.bytes.size()));
  engine.NewSaveStamp();
  provider.SaveValue(out, message, kVersion);
  saved.firstFull = static_cast<size_t>(out.GetPosition());
  provider.SaveValue(out, message, kVersion);
  saved.backReference = static_cast<size_t>(out.GetPosition()) - saved.firstFull;
  engine.NewSaveStamp();
  provider.SaveValue(out, message, kVersion);
  saved.bytes.resize(static_cast<size_t>(out.GetPosition()));
  return saved;
}

std::string decode(const std::vector<u8>& bytes) {
  const std::string path = rvtest::testTempDir() + "/values.bin";
  rvtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
  return rvtest::runPython("PATH = " + rvtest::shellQuote(path) + "\n" + kDecoder);
}

TEST(MessageSaveForm, AMessageWithItsTimerAsAnIndependentDecoderReadsIt) {
  VTEngine engine(64);
  MessageRig rig(engine);
  ASSERT_TRUE(rig.ok);
  engine.SetTime(10.0f);
  VTPtr<MsgBase> message = rig.makeMsg("ABAB", rig.makeSimpleTimer(2.0f, 10.0f), "c", "Center");
  engine.SetTime(10.5f);
  const Saved saved = saveThrice(engine, message);
  EXPECT_EQ(saved.backReference, 5u);
  const std::string full = "Msg 1 T {Key=T Font=" + std::to_string(rig.font->GetObjectIndex()) +
                           " Txt=ABAB Timer=(SimpleTimer 1 T_timer {Length=2 Start=-0.5}) Horizontal=c Vertical=C"
                           " StartTime=-0.5 ClipLast=128 Length=2 Width=16 Height=7}";
  EXPECT_EQ(decode(saved.bytes), full + "\nref 1\n" + full + "\n");
  // The next pass writes the same bytes again.
  const size_t second = saved.firstFull + saved.backReference;
  EXPECT_EQ(std::vector<u8>(saved.bytes.begin() + second, saved.bytes.end()),
            std::vector<u8>(saved.bytes.begin(), saved.bytes.begin() + saved.firstFull));
  // The live objects keep their start times.
  EXPECT_EQ(*message->GetStartTime(), 10.0f);
  EXPECT_EQ(*static_cast<SimpleTimer&>(**message->GetTimer()).GetStart(), 10.0f);

  // An equal state elsewhere (other objects at other addresses) saves the
  // same bytes.
  VTEngine other(64);
  MessageRig otherRig(other);
  ASSERT_TRUE(otherRig.ok);
  std::vector<VTPtr<MsgBase>> elsewhere;
  for (int i = 0; i < 3; ++i) elsewhere.push_back(otherRig.makeMsg("AB", otherRig.makeTimer("EndlessTimer"), "", ""));
  other.SetTime(10.0f);
  VTPtr<MsgBase> same = otherRig.makeMsg("ABAB", otherRig.makeSimpleTimer(2.0f, 10.0f), "c", "Center");
  ASSERT_NE(same.Get(), message.Get());
  other.SetTime(10.5f);
  EXPECT_EQ(saveThrice(other, same).bytes, saved.bytes);

  // Read back at another engine time: the same age, one object for both
  // values of the pass.
  VTEngine back(64);
  MessageRig backRig(back);
  ASSERT_TRUE(backRig.ok);
  back.SetTime(50.0f);
  back.NewSaveStamp();
  std::vector<u8> bytes = saved.bytes;
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  VTDynObjectPVPMsgBase provider;
  VTPtr<MsgBase> a, b;
  provider.LoadValue(&back, in, a, kVersion);
  provider.LoadValue(&back, in, b, kVersion);
  ASSERT_FALSE(in.IsMalformed());
  ASSERT_TRUE(a);
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_EQ(rvtest::toString(a->GetDesc()->name), "Msg");
  EXPECT_EQ(*a->GetFont(), backRig.font);
  EXPECT_EQ(*a->GetStartTime(), 49.5f);
  EXPECT_EQ(a->fullWidth, 16.0f);
  TimerBase& timer = **a->GetTimer();
  EXPECT_EQ(rvtest::toString(timer.GetDesc()->name), "SimpleTimer");
  EXPECT_EQ(*static_cast<SimpleTimer&>(timer).GetStart(), 49.5f);
}

// The seeds of the runtime_messages fuzz target are states of its rig:
// one message of each kind queued, and the rig fresh; RV_UPDATE_GOLDEN=1
// writes them again.
TEST(SavedBytes, TheRuntimeMessageFuzzSeedsAreStatesOfItsRig) {
  for (bool queued : {false, true}) {
    SCOPED_TRACE(queued);
    VTEngine engine(64);
    MessageRig rig(engine);
    ASSERT_TRUE(rig.ok);
    engine.SetTime(3.0f);
    if (queued) {
      for (int i = 0; i < 4; ++i) rig.clipNumbers[i]->SetNumber(i == 2 ? 64 : 8 * i);
      rig.dmi->AddMsg(rig.makeMsg(MessageRig::letters(40), rig.makeSimpleTimer(4.0f, 2.0f), "l", "c", rig.clip, "a"));
      rig.dmi->AddMsg(rig.makeMsg("ABA", rig.makeTimer("EndlessTimer"), "P12", "d", nullptr, "b"));
      rig.dmi->AddMsg(rig.makeMsg("AB", rig.makeVideoTimer(), "w", "u", rig.clip, "c"));
      rig.dmi->AddMsg(rig.makeScrolled(MessageRig::letters(12), 2.0f, MessageRig::letters(8), 2, true));
      engine.SetTime(4.0f);
      rig.dmi->Display(rig.display);
    }
    std::vector<u8> bytes(1 << 16);
    DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(engine.Save(out, true));
    bytes.resize(out.GetPosition());
    const std::string path =
        std::string(RV_SOURCE_DIR) + "/fuzz/corpus/runtime_messages/" + (queued ? "queue" : "fresh") + ".state";
    if (std::getenv("RV_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(rvtest::fileBytes(path), std::string(bytes.begin(), bytes.end()));
    // It loads back into another rig, the queue whole.
    VTEngine again(64);
    MessageRig other(again);
    ASSERT_TRUE(other.ok);
    DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(again.Load(in, true, true));
    EXPECT_EQ(other.dmi->GetMessages()->count(), queued ? 4 : 0);
  }
}

}  // namespace
