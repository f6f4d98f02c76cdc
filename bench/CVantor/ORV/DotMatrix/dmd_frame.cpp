// One table frame of the dot-matrix display: the device's movies advanced,
// DotMatrix::Process over four message interfaces of three messages each
// (one of them also playing a looping animation) and two immediate-drawing
// interfaces with a text each (one scrolling, one blinking), then the
// refresh of the three display pictures (dot sizes 1, 2 and 3). After the
// benchmarks it prints the means against the targets: the whole frame at
// most 1/50 of a 60 Hz frame (333 us), Process alone at most 1/200 (83 us),
// and the heap allocations of a frame (none).
//
// The messages are made as the runtime message classes when the program
// has them ("ScrolledMsg" for the scrolling one, "Msg" for the others), as
// plain "MsgBase" otherwise.
#include "DotMatrix/DMING.h"
#include "DotMatrix/DMINGText.h"
#include "DotMatrix/DMInterface.h"
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/MsgBase.h"
#include "DotMatrix/VTFont.h"

#include "Ball/TableServicesInterface.h"
#include "Runtime/DotMatrixTableServices.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include "Engine/VTEngine.h"
#include "Engine/VTPtr.h"

#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/TableServiceDefaults.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Makes a font and a movie as bytes in memory, parses a small table from text and joins both to a
// dot-matrix device, so that no asset file is read for them. Numbers are written as 16 bits, low
// byte first. The fixture fills the font and the movie after the table is initialized, then queues
// the messages, starts the animation and prepares the displays. In each frame process() advances
// the device and the DotMatrix, and refresh() draws the resulting present buffer into the
// displays. Benchmarks, means and allocation count share one fixture, so its clock and messages
// carry on from one to the next.
void put16(std::vector<u8>& out, int v) {
  out.push_back(u8(v));
  out.push_back(u8(v >> 8));
}

// An image record of w x h dots, dot d of value (d * 7 + salt) % 4.
void putImage(std::vector<u8>& out, int w, int h, int salt) {
  put16(out, w);
  put16(out, h);
  // Four dots share a byte, rounded up: a 5 x 7 glyph has 35 dots and takes 9 bytes, a 128 x 32
  // image takes 1024.
  std::vector<u8> bytes(std::size_t((w * h + 3) / 4), 0);
  // Dot d sits in byte d / 4 at bit (d % 4) * 2, the first dot lowest. With salt 0 the first four
  // dots are 0, 3, 2, 1, which packs to 0x6C.
  for (int d = 0; d < w * h; ++d) bytes[std::size_t(d / 4)] |= u8(((d * 7 + salt) % 4) << ((d % 4) * 2));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

class BenchTable : public VTEngine, public rvtest::DotMatrixTableDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  BenchTable() : VTEngine(256) { SetSaveVersion(16); }
  DotMatrixTableState* GetDotMatrixState() override { return &state; }

  DotMatrixTableState state;
  // Must be declared before the device, whose initializer takes a reference to it.
  Rv::LoadRepository loads;
  DotMatrixDevice device{loads};
};

// The first argument of obj() is an index into the type table, so reordering that list changes the
// class of every object. The fixture finds the objects by the short names given here, and
// loop_stop = 7 matches the last of the movie's eight images.
const char* const kSkeleton =
    "setupTypeTable([\n"
    "    \"Font\",\n    \"DMInterface\",\n    \"DotmatrixAnimation\",\n    \"DMING\",\n    \"DMING_Text\",\n"
    "])\nbd = Test\n"
    "F = obj(0, \"F\")\nF.font_file = \"f.dmf\"\nF.space1 = 1\nF.space2 = 3\n"
    "I1 = obj(1, \"I1\")\nI1.priorityDelta = 40\nI2 = obj(1, \"I2\")\nI2.priorityDelta = 30\n"
    "I3 = obj(1, \"I3\")\nI3.priorityDelta = 20\nI4 = obj(1, \"I4\")\nI4.priorityDelta = 10\n"
    "A = obj(2, \"A\")\nA.filename = \"a.dmd\"\nA.loop_start = 0\nA.loop_stop = 7\nA.loop_count = -1\n"
    "D1 = obj(3, \"D1\")\nD1.priorityDelta = 60\nD1.stopProcess = False\n"
    "D2 = obj(3, \"D2\")\nD2.priorityDelta = 50\nD2.stopProcess = False\n"
    "T1 = obj(4, \"T1\")\nT1.font = F\nT1.msg = \"EXTRA BALL IS LIT AT THE LEFT RAMP\"\nT1.x = 8\nT1.clipWidth = 112\n"
    "T2 = obj(4, \"T2\")\nT2.font = F\nT2.msg = \"SHOOT AGAIN\"\nT2.x = \"C\"\nT2.y = \"B\"\nT2.blink = True\n"
    "D1.connect(\"render\", T1, \"render\")\nD2.connect(\"render\", T2, \"render\")\n";

struct Fixture {
  Fixture() {
    table.AddObject(Rv::PureString("DotMatrix"), VTStr::Ref("DotMatrix"), VTStr::Ref("DotMatrix"), true);
    const std::string skeleton(kSkeleton);
    Rv::MemoryInputStream in(skeleton.data(), s32(skeleton.size()));
    if (!table.ParseTxt(in, true)) {
      rvtest::benchFail("the skeleton was refused");
    }
    DotMatrix* display = DotMatrix::Of(&table);
    display->SetDMD(&table.device);
    table.AddToLoadRepository(Rv::PureString("table.rvm"), Rv::PureString("score.rvm"));
    table.PreInitialize();
    table.InitializeGeometry();
    table.Initialize();
    // Asks for the base type, so objects of types derived from it are linked as well.
    VTTypeManager::Iterator it = table.GetTypeManager().GetIterator(Rv::PureString("DMInterfaceBase"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) display->LinkInterface(*object);

    std::vector<u8> fontFile;
    // The count has to match the loop: characters 48 ('0') to 90 ('Z') inclusive are 43 records.
    put16(fontFile, 43);
    for (int c = '0'; c <= 'Z'; ++c) {
      put16(fontFile, c);
      put16(fontFile, 6);
      putImage(fontFile, 5, 7, c);
    }
    font = find<VTFont>("F");
    Rv::MemoryInputStream fs(fontFile.data(), s32(fontFile.size()));
    font->deviceFont->read(fs);
    std::vector<u8> movieFile;
    put16(movieFile, 8);
    // Dot values depend on the salt modulo 4, so images 4 to 7 repeat 0 to 3, and every dot
    // changes from each image to the next, also from the last back to the first.
    for (int f = 0; f < 8; ++f) putImage(movieFile, 128, 32, f);
    animation = find<DotmatrixAnimation>("A");
    Rv::MemoryInputStream ms(movieFile.data(), s32(movieFile.size()));
    animation->movie->read(ms);
    // Left until here so that the font and the movie already hold their data when it runs.
    table.PostInitialize();

    const char* const lines[3] = {"SUPER JACKPOT", "2,500,000", "MULTIBALL IS READY TO START NOW"};
    for (int i = 1; i <= 4; ++i) {
      DMInterface* dmi = find<DMInterface>("I" + std::to_string(i));
      dmi->On();
      for (int m = 0; m < 3; ++m) {
        // The third text is the long one: its 26 letters at 5 dots each need 130 dots, more than
        // the 128 of the movie's width, even without gaps.
        const bool scrolls = m == 2;
        const char* kind = scrolls ? "ScrolledMsg" : "Msg";
        VTTarget* made = VTTarget::Create(&table, Rv::PureString(kind), VTStr::Ref("msg"), true);
        if (!made) made = VTTarget::Create(&table, Rv::PureString("MsgBase"), VTStr::Ref("msg"), true);
        MsgBase* message = VTDynObjectPVPMsgBase::Resolve(made);
        if (!message) continue;
        // All messages share the short id "msg"; the key, from "I1m0" to "I4m2", is what tells
        // them apart.
        std::string key = "I" + std::to_string(i) + "m" + std::to_string(m);
        VTStr k;
        k.Set(Rv::PureString(key.data(), s32(key.size())));
        message->SetKey(k);
        message->SetFont(font);
        VTUcs2 text;
        text.Set(lines[m]);
        message->SetTxt(text);
        VTStr vertical;
        vertical.Set(m == 0 ? "u" : "d");
        message->SetVertical(vertical);
        message->SetReplaceOnly(true);
        dmi->AddMsg(VTPtr<MsgBase>(message));
      }
    }
    find<DMInterface>("I1")->Play(animation);
    find<DMING>("D1")->OnsetOn();
    find<DMING>("D2")->OnsetOn();
    for (int i = 0; i < 3; ++i) {
      displays[i] = table.device.createDisplay();
      displays[i]->prepare(i + 1);
    }
    ready = true;
  }

  // The cast is unchecked: the name must belong to an object of class T in the skeleton.
  template <class T>
  T* find(const std::string& name) {
    return static_cast<T*>(table.FindObjectByShortID(Rv::PureString(name.data(), s32(name.size()))));
  }

  // The display's share of one table frame at 60 Hz.
  void process() {
    // The clock moves first, so both the device and the DotMatrix work at the new time, with the
    // same 1/60 s step.
    table.SetTime(table.GetTime() + 1.0f / 60.0f);
    table.device.process(1.0f / 60.0f);
    DotMatrix::Of(&table)->Process();
  }
  // Reads the buffer and the palette as process() left them, so it has to come second in a frame.
  void refresh() {
    for (DotMatrixDisplay* d : displays) d->renderDots(table.device.presentBuffer, table.device.currentPalette);
  }

  BenchTable table;
  VTFont* font = nullptr;
  DotmatrixAnimation* animation = nullptr;
  DotMatrixDisplay* displays[3] = {};
  bool ready = false;
};

// Constructed on the first call. main makes that call before running the benchmarks, which keeps
// the set-up out of their times.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_DisplayProcess(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.process();
    benchmark::DoNotOptimize(f.table.device.presentBuffer);
  }
}
BENCHMARK(BM_DisplayProcess)->Unit(benchmark::kMicrosecond);

void BM_DisplayFrame(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.process();
    f.refresh();
    benchmark::DoNotOptimize(f.displays[2]->pixels());
  }
}
BENCHMARK(BM_DisplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Fixture& f = fixture();
  rvtest::benchRequire(f.ready, "the display's table was not made");
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  // Warm: the pools and scratch arrays at their sizes.
  for (int i = 0; i < 120; ++i) {
    f.process();
    f.refresh();
  }
  // Nanoseconds divided by 1000 give microseconds. The frame below is measured on its own and
  // contains the process share again.
  const double process = rvtest::meanNs(2000, [&] { f.process(); }) / 1000.0;
  const double frame = rvtest::meanNs(2000, [&] {
                         f.process();
                         f.refresh();
                       }) / 1000.0;
  rvtest::AllocationCounter counter;
  // At 1/60 s each this covers ten seconds of table time, so scrolling, blinking and the movie's
  // loop are all under way while allocations are counted.
  for (int i = 0; i < 600; ++i) {
    f.process();
    f.refresh();
  }
  const s64 allocations = counter.stop();
  // The verdicts are only printed; a missed target does not change the exit code.
  std::printf("display frame (Process and three refreshes): %.1f us, target 333 us (1/50 of a 60 Hz frame): %s\n",
              frame, frame <= 333.0 ? "met" : "missed");
  std::printf("DotMatrix::Process: %.1f us, target 83 us (1/200 of a 60 Hz frame): %s\n", process,
              process <= 83.0 ? "met" : "missed");
  std::printf("heap allocations in 600 frames: %lld (target 0): %s\n", static_cast<long long>(allocations),
              allocations == 0 ? "met" : "missed");
  return 0;
}
