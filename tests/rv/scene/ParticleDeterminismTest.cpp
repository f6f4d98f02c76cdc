// The first 200 particles of each shape against an independent model of
// the generator, the shapes and the birth draw order, written in Python.
#include "rv/scene/ParticleEmitter.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

using namespace Rv;
using namespace Rv::Fp;

namespace {

// Run as a script with the shape kind and its fields as arguments, it prints eleven values for
// each particle and then the final generator state. It repeats the test's settings (seed 4242, 200
// particles, the life, speed, size, spin and angle ranges, and the flag bits that affect a
// particle), so a change on one side has to be made on the other. The order of the r.f() and
// r.next() calls matters: each value depends on how many draws came before it.
const char* const kModel = R"PY(
import math, struct, sys
M = 0xFFFFFFFF
class R:
    def __init__(s, st): s.s = st
    def next(s):
        s.s = (s.s * 1664525 + 1013904223) & M
        return s.s
    def f(s):
        return struct.unpack('<f', struct.pack('<I', (s.next() >> 9) | 0x3F800000))[0] - 1.0

def unit_z(r, a0, a1):
    r1 = r.f(); r2 = r.f()
    phi = 2 * math.pi * r1
    z = math.cos(a1) + (math.cos(a0) - math.cos(a1)) * r2
    s = math.sqrt(max(0.0, 1 - z * z))
    return (s * math.sin(phi), s * math.cos(phi), z)

def unit(r):
    r1 = r.f(); r2 = r.f()
    phi = 2 * math.pi * r1
    z = 2 * r2 - 1
    s = math.sqrt(max(0.0, 1 - z * z))
    return (s * math.sin(phi), s * math.cos(phi), z)

def norm(v):
    l = math.sqrt(sum(c * c for c in v))
    return tuple(c / l for c in v) if l > 0 else v

def cross(a, b):
    return (a[1]*b[2]-a[2]*b[1], a[2]*b[0]-a[0]*b[2], a[0]*b[1]-a[1]*b[0])

def qrot(w, v, p):
    x, y, z = v
    m = [[1-2*(y*y+z*z), 2*(x*y-w*z), 2*(x*z+w*y)],
         [2*(x*y+w*z), 1-2*(x*x+z*z), 2*(y*z-w*x)],
         [2*(x*z-w*y), 2*(y*z+w*x), 1-2*(x*x+y*y)]]
    return tuple(sum(m[i][j] * p[j] for j in range(3)) for i in range(3))

def random_rotate(v, r, a0, a1):
    ax, ay, az = abs(v[0]), abs(v[1]), abs(v[2])
    if ax >= ay:
        e = (0, 1, 0) if ay < az else (0, 0, 1)
    else:
        e = (1, 0, 0) if ax < az else (0, 0, 1)
    a = cross(v, e)
    r1 = r.f(); r2 = r.f()
    th = a0 + (a1 - a0) * r1
    ps = math.pi * r2
    t = qrot(math.cos(th / 2), tuple(c * math.sin(th / 2) for c in a), v)
    return qrot(math.cos(ps), tuple(c * math.sin(ps) for c in v), t)

def shape(kind, f, r):
    if kind == 1:
        return (0, 0, 0), unit_z(r, f[0], f[1])
    if kind == 2:
        r1 = r.f(); r2 = r.f()
        return (-f[0]/2 + f[0]*r1, -f[1]/2 + f[1]*r2, 0), unit_z(r, f[2], f[3])
    if kind == 3:
        r1 = r.f(); r2 = r.f()
        phi = 2 * math.pi * r2
        p = (r1 * math.cos(phi) * f[0] / 2, r1 * math.sin(phi) * f[1] / 2, 0)
        r3 = r.f()
        tilt = r1 * (f[2] + (f[3] - f[2]) * r3)
        w = norm((math.cos(phi) * f[0], math.sin(phi) * f[1], 0))
        return p, (math.sin(tilt) * w[0], math.sin(tilt) * w[1], math.cos(tilt))
    if kind == 4:
        rx, ry, h, a0, a1 = f
        bottom, top = rx >= 0, ry >= 0
        rx, ry = abs(rx), abs(ry)
        cap = math.pi * rx * ry
        A = cap if bottom else 0
        B = A + (cap if top else 0)
        total = B + 2 * math.pi * rx * h
        r1 = r.f(); r2 = r.f(); r3 = r.f()
        u = total * r1
        phi = 2 * math.pi * r3
        if u >= B:
            p = (rx * math.cos(phi), ry * math.sin(phi), r2 * h)
            return p, random_rotate(norm((p[0], p[1], 0)), r, a0, a1)
        is_top = (not bottom) or u >= cap
        p = (r2 * math.cos(phi) * rx, r2 * math.sin(phi) * ry, h if is_top else 0)
        r4 = r.f()
        tilt = r2 * (a0 + (a1 - a0) * r4)
        w = norm((math.cos(phi) * rx, math.sin(phi) * ry, 0))
        return p, (math.sin(tilt) * w[0], math.sin(tilt) * w[1], (1 if is_top else -1) * math.cos(tilt))
    if kind == 5:
        n = unit(r)
        r3 = r.f()
        rad = f[0] * r3 + f[1] * (1 - r3)
        return tuple(c * rad for c in n), random_rotate(n, r, f[2], f[3])

kind = int(sys.argv[1]); fields = [float(x) for x in sys.argv[2:]]
seed, flags, count = 4242, 0x40006, 200
r = R(seed)
for k in range(count):
    r1 = r.f(); r2 = r.f()
    elapsed = (1 - r1) * 1.0
    life = 10 + r2 * 10
    p, d = shape(kind, fields, r)
    speed = 1 + r.f()
    v = tuple(c * speed for c in d)
    age = elapsed / life
    r.next()
    bits = r.s >> 12
    mirror = flags & bits & 6
    size = 0.5 + r.f() * 0.5
    spin = -1 + r.f() * 2
    if (flags & 0x40000) and (bits & 0x40000): spin = -spin
    angle = r.f() * 3
    p = tuple(p[i] + v[i] * elapsed for i in range(3))
    print(' '.join(repr(x) for x in (*p, *v, age, size, spin, angle, mirror)))
print(r.s)
)PY";

// The kind selects the branch both in the script's shape() and in the switch below, so the two
// numberings must stay the same.
struct Case {
  u32 kind;
  // Passed to the script in this order. For kind 4 the signs of the first two fields carry the
  // caps: -2 and 3 mean radii 2 and 3, no bottom cap and a top cap.
  std::vector<float> fields;
};

// Each case builds one emitter, makes all of its 200 particles in a single one-second step, runs
// the script with the same fields and compares particle by particle.
TEST(ParticleDeterminism, FirstParticlesMatchTheModelForEveryShape) {
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/model.py", kModel);
  // The cylinder appears twice to reach different branches. With -2, 3 and height 4 the top cap
  // has area 6 pi and the side 16 pi, so a draw below 6/22 lands on the cap. With 1, 1 and 0.5 the
  // bottom, top and side each take pi, a third of the particles on average.
  const Case cases[] = {
      {1, {0.2f, 1.3f}},
      {2, {2.0f, 3.0f, 0.0f, 0.7f}},
      {3, {1.5f, 0.5f, 0.1f, 0.9f}},
      {4, {-2.0f, 3.0f, 4.0f, 0.2f, 0.6f}},
      {4, {1.0f, 1.0f, 0.5f, 0.0f, 1.0f}},
      {5, {1.0f, 2.0f, 0.1f, 0.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ParticleEmitterShape* shape = nullptr;
    const auto& f = c.fields;
    switch (c.kind) {
      case 1: {
        auto* s = new ParticleEmitterShape_OmniZ();
        s->angle0 = f[0], s->angle1 = f[1];
        shape = s;
        break;
      }
      case 2: {
        auto* s = new ParticleEmitterShape_PlaneZ();
        s->width = f[0], s->height = f[1], s->angle0 = f[2], s->angle1 = f[3];
        shape = s;
        break;
      }
      case 3: {
        auto* s = new ParticleEmitterShape_DiskJetZ();
        s->sizeX = f[0], s->sizeY = f[1], s->tilt0 = f[2], s->tilt1 = f[3];
        shape = s;
        break;
      }
      case 4: {
        auto* s = new ParticleEmitterShape_CylinderSurface();
        // The flags are taken from the signed fields while the radii lose their sign, just as the
        // script splits them.
        s->radiusX = std::fabs(f[0]), s->radiusY = std::fabs(f[1]), s->height = f[2];
        s->angle0 = f[3], s->angle1 = f[4];
        s->bottomCap = f[0] >= 0, s->topCap = f[1] >= 0;
        shape = s;
        break;
      }
      default: {
        auto* s = new ParticleEmitterShape_Sphere();
        s->radiusA = f[0], s->radiusB = f[1], s->angle0 = f[2], s->angle1 = f[3];
        shape = s;
        break;
      }
    }
    ParticleEmitter e;
    e.setShape(shape);
    e.duration = 1;
    e.flags = ParticleEmitter::kLooping | ParticleEmitter::kRandomSpin | ParticleEmitter::kMirrorHorizontal |
              ParticleEmitter::kMirrorVertical;
    // Room for exactly the 200 births of the step, so none is dropped for lack of space.
    e.setMaxParticles(200);
    // Writes a minimum and the maximum stored right after it, so it relies on each pair being
    // neighbours in the parameter list. Equal start and end values make the curves constant, so
    // the result does not depend on the phase at which a particle is born.
    auto set = [&](int i, float a, float b) {
      e.parameters[i].startValue = a;
      e.parameters[i].endValue = a;
      e.parameters[i + 1].startValue = b;
      e.parameters[i + 1].endValue = b;
    };
    // 200 per second over one second gives the 200 births. With lives between 10 and 20 seconds
    // none is older than its life at the end of the step, which is why the script has no branch
    // for skipped births.
    e.parameters[ParticleEmitter::kEmissionRate].startValue = 200;
    e.parameters[ParticleEmitter::kEmissionRate].endValue = 200;
    set(ParticleEmitter::kLifeMin, 10, 20);
    set(ParticleEmitter::kSpeedMin, 1, 2);
    set(ParticleEmitter::kSizeMin, 0.5f, 1);
    set(ParticleEmitter::kSpinMin, -1, 1);
    // A constant factor of 1 lets the script move a particle by plain velocity times elapsed time.
    e.parameters[ParticleEmitter::kSpeedOverLife].startValue = 1;
    e.parameters[ParticleEmitter::kSpeedOverLife].endValue = 1;
    e.initialAngleMin = 0;
    e.initialAngleMax = 3;
    e.seed = 4242;
    // Comes after the seed is set, so that the draws start from 4242 as in the script.
    e.reset();
    // The identity pose leaves positions and velocities as the shape made them; the script applies
    // no emitter matrix.
    e.process(1.0f, Matrix_float());
    // Stops here on a wrong count, because the loop below reads 200 entries of the particle
    // buffer.
    ASSERT_EQ(e.particleCount, 200);

    std::string command = "python3 " + dir + "/model.py " + std::to_string(c.kind);
    // to_string keeps six decimals, which is enough for fields written with one.
    for (float x : f) command += " " + std::to_string(double(x));
    std::string out;
    ASSERT_EQ(rvtest::runCommand(command, out), 0);
    std::istringstream lines(out);
    for (s32 i = 0; i < 200; ++i) {
      const Particle& p = e.particles()[i];
      double v[11];
      for (double& x : v) lines >> x;
      // Ends the test if the script printed too little, instead of comparing against values that
      // were never read.
      ASSERT_TRUE(lines) << "particle " << i;
      const float got[10] = {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y,
                             p.velocity.z, p.age, p.size, p.spinSpeed, p.initialAngle};
      // The script computes in double and the emitter in float. The margin is absolute near zero
      // and grows with the value: 2e-4 at 0, 8e-4 at 3.
      for (int j = 0; j < 10; ++j) EXPECT_NEAR(got[j], v[j], 2e-4 * (1 + std::fabs(v[j]))) << i << " " << j;
      // The mirror bits come straight from the generator's integer state, so they must match
      // exactly.
      EXPECT_EQ(p.mirrorBits, int(v[10])) << i;
    }
    unsigned long long state = 0;
    lines >> state;
    // Equal final states show that both sides made the same number of draws, including those whose
    // result does not show in the compared values.
    EXPECT_EQ(e.randomState, u32(state));
  }
}

}  // namespace
