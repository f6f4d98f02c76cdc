// Typed references to another object's signal (VTSignalRef), resolved once
// against a partner that a skeleton wires, and the engine's typed services.
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "Engine/EngineServices.h"
#include "Engine/VTEngine.h"
#include "Engine/VTSignalRef.h"
#include "Engine/VTTarget.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using skeltest::Widget;

namespace {

// A raiser whose "Partner" is the relay, whose "out" adds to the listener.
const char* const kWired =
    "# Table logic\n"
    "def build():\n"
    "    setupTypeTable([\n"
    "        \"Widget\",\n"
    "        \"Relay\",\n"
    "    ])\n"
    "    bd = Table_1\n"
    "    raiser = obj(0, \"Raiser\")\n"
    "    listener = obj(0, \"Listener\")\n"
    "    relay = obj(1, \"Relay one\")\n"
    "    raiser.Partner = relay\n"
    "    relay.connect(\"out\", listener, \"Add\")\n"
    "    return bd";

struct Wired {
  VTEngine engine;
  Widget* raiser = nullptr;
  Widget* listener = nullptr;
  VTTarget* partner = nullptr;

  Wired() {
    const std::string text(kWired);
    Rv::MemoryInputStream in(text.data(), static_cast<s32>(text.size()));
    EXPECT_TRUE(engine.ParseTxt(in, true));
    EXPECT_EQ(engine.GetObjectCount(), 3);
    raiser = static_cast<Widget*>(engine.GetObject(0));
    listener = static_cast<Widget*>(engine.GetObject(1));
    partner = *raiser->GetPartner();
  }
};

std::string refusal(VTSignalRefBase& ref, const std::function<void()>& require) {
  try {
    require();
  } catch (const Rv::LoadError& error) {
    EXPECT_FALSE(ref.IsBound());
    return std::string(error.what().data(), static_cast<std::size_t>(error.what().length()));
  }
  return "";
}

TEST(SignalRef, ResolvedOnceItRaisesThePartnersSignalWithItsType) {
  Wired w;
  ASSERT_NE(w.partner, nullptr);
  VTSignalRef<s64> out;
  ASSERT_TRUE(out.Resolve(w.partner, Rv::PureString("out")));
  EXPECT_EQ(out.Partner(), w.partner);
  out.Raise(5);
  out.Raise(7);
  EXPECT_EQ(*w.listener->GetScore(), 12);
}

// A partner without the signal, or with a signal of that name but another
// value type: the load is refused with a text naming the raiser, the
// signal and the partner, and the reference stays unbound, so it raises
// nothing (nothing runs half-wired).
TEST(SignalRef, APartnerLackingTheSignalRefusesTheLoadNamingBoth) {
  Wired w;
  struct Case {
    const char* signal;
    bool valueless;
    const char* text;
  };
  for (const Case& c : {Case{"outt", false, "\"Raiser\" needs the signal \"outt\" (Rv::s64) of \"Relay one\""},
                        Case{"out", true, "\"Raiser\" needs the signal \"out\" (void) of \"Relay one\""}}) {
    SCOPED_TRACE(c.signal);
    VTSignalRef<s64> typed;
    VTSignalRef<VTVoid> valueless;
    VTSignalRefBase& ref = c.valueless ? static_cast<VTSignalRefBase&>(valueless) : typed;
    const std::string text = refusal(ref, [&] {
      if (c.valueless) {
        valueless.Require(*w.raiser, w.partner, Rv::PureString(c.signal));
      } else {
        typed.Require(*w.raiser, w.partner, Rv::PureString(c.signal));
      }
    });
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    typed.Raise(3);
    valueless.Raise();
    EXPECT_EQ(*w.listener->GetScore(), 0);
  }
  // Resolve answers false for the same partners and leaves them unbound.
  VTSignalRef<s64> quiet;
  EXPECT_FALSE(quiet.Resolve(w.partner, Rv::PureString("outt")));
  EXPECT_FALSE(quiet.Resolve(nullptr, Rv::PureString("out")));
  EXPECT_FALSE(quiet.ResolveAt(w.partner, 7));
  EXPECT_FALSE(quiet.IsBound());
}

struct First {
  virtual ~First() = default;
  int value = 1;
};
struct Second {
  virtual ~Second() = default;
  int value = 2;
};
struct Both : First, Second {};

// Each interface type has a slot of its own; an interface never set is
// null, and a pointer set through one base comes back as that base.
TEST(EngineServices, EachInterfaceIsSetOnceAndReadByTypeWithoutACast) {
  VTEngine engine;
  EXPECT_EQ(engine.Services().Get<First>(), nullptr);
  Both both;
  engine.Services().Set<Second>(&both);
  EXPECT_EQ(engine.Services().Get<First>(), nullptr);
  ASSERT_EQ(engine.Services().Get<Second>(), static_cast<Second*>(&both));
  EXPECT_EQ(engine.Services().Get<Second>()->value, 2);
  engine.Services().Set<First>(&both);
  EXPECT_EQ(engine.Services().Get<First>()->value, 1);
  // Another engine keeps its own.
  VTEngine other;
  EXPECT_EQ(other.Services().Get<First>(), nullptr);
}

}  // namespace
