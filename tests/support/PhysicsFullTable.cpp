/*
 * Builds a whole pinball table in code and runs it frame by frame. Each part is generated as
 * triangles, written to collision mesh bytes, loaded back and placed in the scene with a node;
 * sensors, magnets, splines and balls follow. The constructor does this in a fixed order, which
 * the process-wide mesh cache relies on. Afterwards frame() moves the clock, poses the animated
 * nodes from it and steps the scene, and ballsInside() tells how many balls are still within the
 * cabinet.
 */
#include "support/PhysicsFullTable.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

namespace rvtest {

namespace {

using Triangles = std::vector<RvTools::CollisionTriangle>;
using Rv::Matrix_float;
using Rv::Point3_float;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTilt = 6.5 * kPi / 180.0;

struct P3 {
  double x, y, z;
};

void add(Triangles& out, const P3& a, const P3& b, const P3& c, u8 material = 2) {
  RvTools::CollisionTriangle t;
  const P3* v[3] = {&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    t.v[k][0] = v[k]->x;
    t.v[k][1] = v[k]->y;
    t.v[k][2] = v[k]->z;
  }
  t.material = material;
  out.push_back(t);
}

// The corners must go round the outline in order, since the quad is split along the diagonal from
// a to c.
void quad(Triangles& out, const P3& a, const P3& b, const P3& c, const P3& d, u8 material = 2) {
  add(out, a, b, c, material);
  add(out, a, c, d, material);
}

// The closed box [lo, hi].
void box(Triangles& out, const P3& lo, const P3& hi) {
  // Corners 0 to 3 go round the bottom and corner i + 4 lies straight above corner i, which is how
  // the side faces below pick theirs.
  const P3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                   {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  quad(out, p[0], p[1], p[2], p[3]);
  quad(out, p[4], p[7], p[6], p[5]);
  quad(out, p[0], p[4], p[5], p[1]);
  quad(out, p[1], p[5], p[6], p[2]);
  quad(out, p[2], p[6], p[7], p[3]);
  quad(out, p[3], p[7], p[4], p[0]);
}

// An upright prism of the given sides around the local y axis, with caps.
void prism(Triangles& out, double radius, double y0, double y1, int sides) {
  // Each side gives two triangles for its face and one for each cap, so a prism of 3 sides has 12
  // triangles and one of 12 sides has 48.
  for (int i = 0; i < sides; ++i) {
    const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
    const P3 p0{radius * std::cos(a0), y0, radius * std::sin(a0)}, p1{radius * std::cos(a1), y0, radius * std::sin(a1)};
    const P3 q0{p0.x, y1, p0.z}, q1{p1.x, y1, p1.z};
    quad(out, p0, q0, q1, p1);
    add(out, {0, y0, 0}, p0, p1);
    add(out, {0, y1, 0}, q1, q0);
  }
}

// A wall standing on the floor from (x0, z0) to (x1, z1), 0.004 thick.
void wall(Triangles& out, double x0, double z0, double x1, double z1, double height) {
  // The two ends must differ, because the normal is divided by the length. It is scaled to half
  // the thickness and laid off on both sides of the line. The foot goes down to -0.005, below the
  // deepest ripple of the floor (-0.001), so no gap opens under the wall; the underside has no
  // face.
  const double dx = x1 - x0, dz = z1 - z0, length = std::sqrt(dx * dx + dz * dz);
  const double nx = -dz / length * 0.002, nz = dx / length * 0.002;
  const P3 a{x0 - nx, -0.005, z0 - nz}, b{x1 - nx, -0.005, z1 - nz}, c{x1 + nx, -0.005, z1 + nz}, d{x0 + nx, -0.005, z0 + nz};
  const P3 A{a.x, height, a.z}, B{b.x, height, b.z}, C{c.x, height, c.z}, D{d.x, height, d.z};
  quad(out, a, b, B, A);
  quad(out, b, c, C, B);
  quad(out, c, d, D, C);
  quad(out, d, a, A, D);
  quad(out, A, B, C, D);
}

// The height depends on x and z alone, so neighbouring floor tiles get the same height along a
// shared edge and meet without a step.
double ripple(double x, double z) { return 0.001 * std::sin(2 * kPi * x / 0.13) * std::sin(2 * kPi * z / 0.11); }

// A mesh the writer refuses ends the program with its message, so callers need not check for a
// null result.
std::shared_ptr<Physics::Mesh> writeAndLoad(const Triangles& triangles, double cellSize) {
  RvTools::CollisionMeshOptions options;
  options.cellSize = cellSize;
  std::vector<u8> bytes;
  std::string error;
  if (!RvTools::writeCollisionMesh(triangles, options, bytes, error)) {
    std::fprintf(stderr, "full table: collision mesh: %s\n", error.c_str());
    std::abort();
  }
  auto mesh = std::make_shared<Physics::Mesh>();
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  mesh->load(in);
  return mesh;
}

// Writing the grids is most of the cost of a table (far more so in the
// sanitised test build), and a mesh does not change once loaded: the
// tables of one process share theirs, keyed by the table's options and the
// mesh's place in the recipe.
using MeshKey = std::tuple<s32, double, int>;
// The cache holds a share of each mesh, which therefore outlives the table that made it. The map
// has no lock: build tables from one thread at a time.
std::map<MeshKey, std::shared_ptr<Physics::Mesh>>& meshCache() {
  static std::map<MeshKey, std::shared_ptr<Physics::Mesh>> cache;
  return cache;
}

Matrix_float poseAt(double x, double y, double z, double turn = 0.0) {
  Matrix_float m;
  if (turn != 0.0) m.rotateY_float(static_cast<float>(turn));
  m.setTranslation(Point3_float(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
  return m;
}

// Flipper pivots and angles about y of the left one (0 along +x, positive
// turning the tip up the table); the right one mirrors it. Their tips stay
// closer than a ball's width, so no ball drains between them.
constexpr double kFlipperZ = 0.93;
constexpr double kFlipperLength = 0.085;
// At rest the tips reach x = 0.18 + 0.085 cos 0.5 = 0.255 and 0.34 - 0.075 = 0.265, a gap of about
// 0.011 against a ball 0.027 wide.
constexpr double kLeftFlipperX = 0.18, kRightFlipperX = 0.34;
constexpr double kFlipperRest = -0.5, kFlipperUp = 0.35;

// One stroke every 0.5 s: up in 0.05 s, held until 0.15, down by 0.25, then at rest. At t = 0.525,
// s is 0.025 and the angle is -0.5 + 0.85 * 0.5 = -0.075. t must not be negative, or fmod would
// give a negative s and an angle below rest.
double flipperAngle(double t) {
  const double s = std::fmod(t, 0.5);
  if (s < 0.05) return kFlipperRest + (kFlipperUp - kFlipperRest) * (s / 0.05);
  if (s < 0.15) return kFlipperUp;
  if (s < 0.25) return kFlipperUp + (kFlipperRest - kFlipperUp) * ((s - 0.15) / 0.1);
  return kFlipperRest;
}

}  // namespace

// The number of meshes so far is the mesh's place in the recipe, so call this before the new mesh
// is appended. On a hit the triangles are ignored: an option that changes the shapes or their
// order has to join the key. The ball count can stay out, as balls have no mesh.
std::shared_ptr<Physics::Mesh> FullTable::buildMesh(const Triangles& triangles, double cellSize) {
  const MeshKey key(m_options.triangles, m_options.cellSize, static_cast<int>(meshes.size()));
  std::shared_ptr<Physics::Mesh>& mesh = meshCache()[key];
  if (!mesh) mesh = writeAndLoad(triangles, cellSize);
  return mesh;
}

// Nodes are held by pointer, so the returned reference stays good while the vector grows.
FakeSceneNode& FullTable::addNode(const Matrix_float& pose) {
  nodes.push_back(std::make_unique<FakeSceneNode>());
  nodes.back()->setWorldMatrix(pose);
  return *nodes.back();
}

Physics::RigidBody& FullTable::addBody(const Triangles& triangles, double cellSize, const Matrix_float& pose) {
  meshes.push_back(buildMesh(triangles, cellSize));
  FakeSceneNode& node = addNode(pose);
  bodies.push_back(std::make_unique<Physics::RigidBody>());
  Physics::RigidBody& body = *bodies.back();
  body.m_matrix = Rv::Matrix3x4c_float(pose);
  body.setCollidable(*meshes.back());
  body.setNode(&node);
  if (!scene.add(body)) std::abort();
  return body;
}

FullTable::FullTable(const FullTableOptions& options) : m_options(options) {
  // The table stays level in its own coordinates and gravity is tilted instead: about -9.75 along
  // y and 1.11 along +z, towards the flippers.
  scene.setGravity({0.0f, static_cast<float>(-9.81 * std::cos(kTilt)), static_cast<float>(9.81 * std::sin(kTilt))});
  // Material 2 is the default of the parts, 3 the livelier cabinet walls and guide splines, 4 the
  // ramps and 5 the glass.
  for (s32 m = 2; m < 6; ++m) {
    Physics::MaterialProperties& material = scene.material(m);
    material.restitution = m == 3 ? 0.6f : 0.3f;
    material.staticFriction = 0.2f;
    material.kineticFriction = 0.15f;
  }

  // --- The playfield: two ramps take a tenth of the triangles, eight floor
  // tiles the rest.
  const s32 rampTriangles = options.triangles / 20;
  const s32 floorTriangles = options.triangles - 2 * rampTriangles;
  // A grid of fx by fz quads has 2 * fx * fz triangles, with about twice as many quads along as
  // across. For 20000 triangles the floor gets 18000, so fx = 67, fz = 134 and 17956 triangles
  // result. The minimums of 2 and 4 leave at least one quad for each tile.
  const int fx = std::max(2, static_cast<int>(std::lround(std::sqrt(floorTriangles / 4.0))));  // quads across
  const int fz = std::max(4, static_cast<int>(std::lround(floorTriangles / (2.0 * fx))));
  for (int tile = 0; tile < kFloorTiles; ++tile) {
    const int tx = tile % 2, tz = tile / 2;
    // Each tile ends at the index where the next begins, so uneven counts leave no gap or overlap:
    // 67 quads across split into 0 to 33 and 33 to 67.
    const int i0 = fx * tx / 2, i1 = fx * (tx + 1) / 2, j0 = fz * tz / 4, j1 = fz * (tz + 1) / 4;
    Triangles t;
    for (int i = i0; i < i1; ++i) {
      for (int j = j0; j < j1; ++j) {
        const double x0 = kWidth * i / fx, x1 = kWidth * (i + 1) / fx;
        const double z0 = kLength * j / fz, z1 = kLength * (j + 1) / fz;
        const P3 a{x0, ripple(x0, z0), z0}, b{x1, ripple(x1, z0), z0}, c{x1, ripple(x1, z1), z1},
            d{x0, ripple(x0, z1), z1};
        add(t, a, c, b);
        add(t, a, d, c);
      }
    }
    // Counts the triangles really made, which rounding and the minimums can move away from the
    // number asked for.
    m_playfieldTriangles += static_cast<s32>(t.size());
    addBody(t, options.cellSize);
  }
  // Ramps: a lane 0.05 wide rising 0.03 over 0.3 towards the top, with
  // rails, curved sideways; open at the top end.
  for (int r = 0; r < 2; ++r) {
    Triangles t;
    const int across = 6;
    // A slice has 2 * 6 triangles of lane and 8 of rails, 20 in all, so a share of 1000 gives 50
    // slices.
    const int along = std::max(4, rampTriangles / (2 * across + 8));
    const double x0 = r == 0 ? 0.07 : 0.40;
    // The bend is zero at both ends and 0.02 halfway, towards the middle of the table: the lanes
    // bow from x 0.07 to 0.09 and from 0.40 to 0.38.
    auto centre = [&](double s) { return x0 + 0.02 * std::sin(kPi * s) * (r == 0 ? 1 : -1); };
    for (int j = 0; j < along; ++j) {
      const double s0 = double(j) / along, s1 = double(j + 1) / along;
      const double z0 = 0.62 - 0.3 * s0, z1 = 0.62 - 0.3 * s1;
      const double y0 = 0.001 + 0.03 * s0, y1 = 0.001 + 0.03 * s1;
      for (int i = 0; i < across; ++i) {
        const double u0 = -0.025 + 0.05 * i / across, u1 = -0.025 + 0.05 * (i + 1) / across;
        quad(t, {centre(s0) + u0, y0, z0}, {centre(s0) + u1, y0, z0}, {centre(s1) + u1, y1, z1},
             {centre(s1) + u0, y1, z1}, 4);
      }
      for (double side : {-0.025, 0.025}) {
        const P3 a{centre(s0) + side, y0, z0}, b{centre(s1) + side, y1, z1};
        quad(t, a, b, {b.x, b.y + 0.02, b.z}, {a.x, a.y + 0.02, a.z}, 4);
        quad(t, {a.x, a.y + 0.02, a.z}, {b.x, b.y + 0.02, b.z}, {b.x + 0.002, b.y + 0.02, b.z},
             {a.x + 0.002, a.y + 0.02, a.z}, 4);
      }
    }
    m_playfieldTriangles += static_cast<s32>(t.size());
    addBody(t, options.cellSize);
  }

  // --- The cabinet: walls and the glass.
  {
    Triangles t;
    // The walls run from below the floor to 0.01 above the glass, so they cross both and leave no
    // slit at the edges.
    const double h = kGlass + 0.01;
    quad(t, {0, -0.01, 0}, {0, h, 0}, {kWidth, h, 0}, {kWidth, -0.01, 0}, 3);
    quad(t, {kWidth, -0.01, 0}, {kWidth, h, 0}, {kWidth, h, kLength}, {kWidth, -0.01, kLength}, 3);
    quad(t, {kWidth, -0.01, kLength}, {kWidth, h, kLength}, {0, h, kLength}, {0, -0.01, kLength}, 3);
    quad(t, {0, -0.01, kLength}, {0, h, kLength}, {0, h, 0}, {0, -0.01, 0}, 3);
    quad(t, {0, kGlass, 0}, {0, kGlass, kLength}, {kWidth, kGlass, kLength}, {kWidth, kGlass, 0}, 5);
    addBody(t, 0.05);
  }

  // --- Flippers, kinematic.
  for (int side = 0; side < 2; ++side) {
    Triangles t;
    const double length = kFlipperLength;
    // The right flipper is mirrored by extending its box towards -x, not by a half turn, so its
    // angles are the left one's with the sign changed. The box reaches 0.006 behind the pivot.
    box(t, {side == 0 ? -0.006 : -length, 0.0, -0.008}, {side == 0 ? length : 0.006, 0.02, 0.008});
    const double x = side == 0 ? kLeftFlipperX : kRightFlipperX;
    const double angle = side == 0 ? kFlipperRest : -kFlipperRest;
    Physics::RigidBody& body = addBody(t, 0.02, poseAt(x, 0.0, kFlipperZ, angle));
    flippers[side] = &body;
    // The second value selects the motion in animate(): 0 and 1 the flippers, 2 a drop target, 3 a
    // gate, 4 a turning post, 5 the sliding sensor. The cast holds because addBody() attaches
    // nodes made by addNode().
    m_animated.push_back({static_cast<FakeSceneNode*>(body.m_node), side, x, 0.0, kFlipperZ, 0.0});
  }
  // --- Moving bodies: four drop targets, two sliding gates, two turning
  // posts.
  for (int k = 0; k < 4; ++k) {
    Triangles t;
    box(t, {-0.015, 0.0, -0.004}, {0.015, 0.03, 0.004});
    const double x = 0.17 + 0.06 * k, z = 0.16;
    Physics::RigidBody& body = addBody(t, 0.02, poseAt(x, 0.0, z));
    movingBodies.push_back(&body);
    // Phases half a second apart stagger the targets: at time 0 the second and third are already
    // down, the first and fourth up.
    m_animated.push_back({static_cast<FakeSceneNode*>(body.m_node), 2, x, 0.0, z, 0.5 * k});
  }
  for (int k = 0; k < 2; ++k) {
    Triangles t;
    box(t, {-0.03, 0.0, -0.004}, {0.03, 0.025, 0.004});
    const double x = k == 0 ? 0.13 : 0.39, z = 0.45;
    Physics::RigidBody& body = addBody(t, 0.02, poseAt(x, 0.0, z));
    movingBodies.push_back(&body);
    // A phase of 1.5 s is half the sliding period, so the two gates move in opposite directions.
    m_animated.push_back({static_cast<FakeSceneNode*>(body.m_node), 3, x, 0.0, z, 1.5 * k});
  }
  for (int k = 0; k < 2; ++k) {
    Triangles t;
    prism(t, 0.018, 0.0, 0.025, 3);
    const double x = k == 0 ? 0.2 : 0.32, z = 0.62;
    Physics::RigidBody& body = addBody(t, 0.02, poseAt(x, 0.0, z));
    movingBodies.push_back(&body);
    // Here the phase is the sense of rotation, not a time offset.
    m_animated.push_back({static_cast<FakeSceneNode*>(body.m_node), 4, x, 0.0, z, k == 0 ? 1.0 : -1.0});
  }
  // --- Static elements: three caps, two slingshot walls, two guides from
  // the side walls down to the flippers, thirty-two posts.
  for (int k = 0; k < 3; ++k) {
    Triangles t;
    prism(t, 0.025, 0.0, 0.03, 12);
    addBody(t, 0.02, poseAt(0.18 + 0.08 * k, 0.0, k == 1 ? 0.27 : 0.31));
  }
  for (int side = 0; side < 2; ++side) {
    Triangles t;
    const double x0 = side == 0 ? 0.08 : kWidth - 0.08, x1 = side == 0 ? 0.12 : kWidth - 0.12;
    wall(t, x0, 0.68, x1, 0.78, 0.03);
    addBody(t, 0.02);
  }
  for (int side = 0; side < 2; ++side) {
    Triangles t;
    const double x0 = side == 0 ? 0.0 : kWidth;
    const double x1 = side == 0 ? kLeftFlipperX - 0.01 : kRightFlipperX + 0.01;
    wall(t, x0, 0.80, x1, kFlipperZ - 0.008, 0.03);
    addBody(t, 0.02);
  }
  for (int k = 0; k < 32; ++k) {
    Triangles t;
    prism(t, 0.006, 0.0, 0.03, 8);
    const int row = k / 8, column = k % 8;
    // Odd rows are shifted by half the 0.06 spacing. The rows lie at z 0.07, 0.105, 0.44 and
    // 0.475, leaving the middle of the upper field open.
    const double x = 0.05 + 0.06 * column + (row % 2 ? 0.03 : 0.0), z = 0.07 + (row < 2 ? 0.035 * row : 0.3 + 0.035 * row);
    addBody(t, 0.02, poseAt(x, 0.0, z));
  }

  // --- Sensors: 30 spheres over the field, 10 flat mesh patches just
  // above the floor (one sliding to and fro).
  for (int k = 0; k < 30; ++k) {
    spheres.push_back(std::make_unique<Physics::Sphere>(0.01f + 0.0005f * (k % 7), 1));
    // 7 and 30 share no factor, so k * 7 % 30 uses each of the 30 x places once while z grows
    // steadily. Sensor 1 takes place 7, x = 0.146.
    FakeSceneNode& node = addNode(poseAt(0.04 + 0.44 * ((k * 7) % 30) / 29.0, 0.012, 0.05 + 0.85 * k / 29.0));
    sensors.push_back(std::make_unique<Physics::Sensor>());
    sensors.back()->setCollidable(*spheres.back());
    sensors.back()->setNode(&node);
    scene.add(*sensors.back());
  }
  for (int k = 0; k < 10; ++k) {
    Triangles t;
    quad(t, {-0.02, 0, -0.02}, {-0.02, 0, 0.02}, {0.02, 0, 0.02}, {0.02, 0, -0.02}, 1);
    // These meshes count towards the cache key too, so adding a part before them shifts their
    // places.
    meshes.push_back(buildMesh(t, 0.02));
    const double x = 0.06 + 0.1 * (k % 5), z = k < 5 ? 0.52 : 0.78;
    FakeSceneNode& node = addNode(poseAt(x, 0.004, z, 0.3 * k));
    sensors.push_back(std::make_unique<Physics::Sensor>());
    sensors.back()->setCollidable(*meshes.back());
    sensors.back()->setNode(&node);
    scene.add(*sensors.back());
    if (k == 7) {
      movingMeshSensor = sensors.back().get();
      m_animated.push_back({&node, 5, x, 0.004, z, 0.0});
    }
  }

  // --- Magnets under the playfield, guide splines along the ramps' tops.
  for (int k = 0; k < 2; ++k) {
    magnets[k].m_node = &addNode(poseAt(k == 0 ? 0.12 : 0.40, -0.03, 0.35));
    magnets[k].m_strength = 0.0008f;
    scene.add(magnets[k]);
  }
  for (int k = 0; k < 2; ++k) {
    const float x = k == 0 ? 0.07f : 0.40f;
    // Each segment starts where the one before ended, the first one just above the ramp's open end
    // at z 0.32. The node below has a default matrix, as the points are already in table
    // coordinates.
    splines[k].addSegment({x, 0.045f, 0.32f}, {x, 0.055f, 0.2f});
    splines[k].addSegment({x, 0.055f, 0.2f}, {0.26f, 0.055f, 0.08f});
    splines[k].addSegment({0.26f, 0.055f, 0.08f}, {0.26f, 0.03f, 0.02f});
    splines[k].m_material = 3;
    splines[k].m_node = &addNode(Matrix_float());
    scene.add(splines[k]);
  }

  // --- Balls over the upper field, rolling.
  for (s32 n = 0; n < options.balls; ++n) {
    balls.push_back(std::make_unique<Physics::Ball>());
    Physics::Ball& ball = *balls.back();
    ball.setRadius(0.0135f);
    ball.setMass(80.0f);
    const int column = n % 4, row = n / 4;
    // The centre is 0.0155 up, so a ball of radius 0.0135 clears the highest ripple by 0.001. The
    // first 24 balls start apart, in four columns and six rows; later ones return to the same rows
    // 0.01 further down.
    ball.m_position = {0.08f + 0.12f * column, 0.0155f, 0.22f + 0.045f * (row % 6) + 0.01f * (row / 6)};
    ball.m_velocity = {0.4f - 0.27f * column + 0.05f * row, 0.0f, -0.8f - 0.1f * (n % 3)};
    scene.add(ball);
  }
  // Must come before the copy below: some targets are already down at time 0, and their bodies
  // would otherwise keep the raised pose they were added with.
  animate(0.0);
  // Bodies start at their nodes' poses.
  for (auto& body : bodies) body->m_matrix = Rv::Matrix3x4c_float(body->m_node->worldMatrix());
}

// Poses follow from t alone and nothing is accumulated, so a given time gives the same poses
// however it was reached. The nodes are written here, not the bodies' matrices.
void FullTable::animate(double t) {
  for (const Animated& a : m_animated) {
    Matrix_float pose;
    switch (a.kind) {
      case 0:
        pose = poseAt(a.x, a.y, a.z, flipperAngle(t));
        break;
      case 1:
        pose = poseAt(a.x, a.y, a.z, -flipperAngle(t));
        break;
      case 2: {
        // Down into the floor for a while every 2 s.
        const double s = std::fmod(t + a.phase, 2.0);
        // Down in 0.2 s, held until 1.0, up by 1.2, then raised until 2.0. At s = 0.1 the depth is
        // 0.5 and the target sits at y -0.0155; fully down, its 0.03 height ends 0.001 below zero.
        const double depth = s < 0.2 ? s / 0.2 : s < 1.0 ? 1.0 : s < 1.2 ? 1.0 - (s - 1.0) / 0.2 : 0.0;
        pose = poseAt(a.x, -0.031 * depth, a.z);
        break;
      }
      case 3:
        pose = poseAt(a.x + 0.02 * std::sin(2 * kPi * (t + a.phase) / 3.0), a.y, a.z);
        break;
      case 4:
        // The angle is wrapped to less than one turn before it becomes a float, which keeps its
        // precision in long runs.
        pose = poseAt(a.x, a.y, a.z, std::fmod(2.0 * a.phase * t, 2 * kPi));
        break;
      default:
        // 2.1 is the turn the constructor gave this patch (0.3 * 7); the two must agree, or the
        // sensor would turn when first animated.
        pose = poseAt(a.x + 0.03 * std::sin(2 * kPi * t / 4.0), a.y, a.z, 2.1);
        break;
    }
    a.node->setWorldMatrix(pose);
  }
}

void FullTable::frame() {
  // The nodes are posed for the end of the frame before the step, so the scene sees the new poses
  // in the same frame.
  time += kFrame;
  animate(time);
  scene.step(kFrame);
}

s32 FullTable::ballsInside() const {
  s32 inside = 0;
  for (const auto& ball : balls) {
    const Point3_float& p = ball->m_position;
    // A position that is not a number fails these comparisons, so such a ball counts as outside.
    // The 0.01 below zero leaves room for the floor's ripple.
    if (p.x > 0.0f && p.x < kWidth && p.z > 0.0f && p.z < kLength && p.y > -0.01f && p.y < kGlass) ++inside;
  }
  return inside;
}

}  // namespace rvtest
