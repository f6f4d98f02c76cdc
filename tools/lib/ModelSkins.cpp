/*
 * Handles skeletons, joints and skinned meshes in two phases. While the text is parsed, joint
 * nodes are only marked with their skeleton, and skinned meshes keep their joints by name beside
 * an empty mesh placeholder. Once the whole node tree exists, resolveSkins numbers the joints,
 * builds the skeleton collection and fills the placeholders in a copy of the model. The split is
 * needed because a joint's index depends on its place in the tree, which a statement cannot know
 * yet.
 */
#include "lib/ModelSkins.h"

#include "lib/ModelMeshes.h"
#include "lib/ModelWriter.h"
#include "lib/ObjFile.h"
#include "lib/ObjMeshReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace RvTools {

namespace {

// Keeps joint indices within the byte they are narrowed to in resolveSkins. The message in
// Walk::node spells the number out as well.
constexpr u32 kMaxJoints = 77;

bool parseFloat(const std::string& token, float& value) {
  const char* end = token.data() + token.size();
  auto [p, ec] = std::from_chars(token.data(), end, value);
  // The whole token must be used up, and the finite check refuses "inf" and "nan", which
  // from_chars accepts.
  return ec == std::errc() && p == end && std::isfinite(value);
}

bool parseIndex(const std::string& token, u32& value) {
  const char* end = token.data() + token.size();
  auto [p, ec] = std::from_chars(token.data(), end, value);
  return !token.empty() && ec == std::errc() && p == end;
}

void putLe32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}

// Matrices are stored big-endian, while the counts, indices and parents around them go through
// putLe32.
void putBeMatrix(std::vector<u8>& out, const float (&m)[16]) {
  for (float f : m) {
    const u32 v = std::bit_cast<u32>(f);
    for (int i = 3; i >= 0; --i) out.push_back(u8(v >> (8 * i)));
  }
}

// Row-vector product a x b of two affine matrices (row-major, row 3 the
// translation), column 3 forced to 0, 0, 0, 1.
void multiplyAffine(const float (&a)[16], const float (&b)[16], float (&out)[16]) {
  // The product is built apart from out, so out may be one of the inputs.
  float r[16];
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 3; ++c) {
      // Only the translation row has a fourth component of 1 and so picks up b's translation:
      // moves by (1, 0, 0) and (0, 2, 0) combine to (1, 2, 0).
      double sum = row == 3 ? b[12 + c] : 0.0;
      for (int k = 0; k < 3; ++k) sum += double(a[4 * row + k]) * b[4 * k + c];
      r[4 * row + c] = float(sum);
    }
  for (int row = 0; row < 4; ++row) r[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
  std::copy(r, r + 16, out);
}

// The inverse of an affine matrix; false when its 3x3 part is singular.
bool invertAffine(const float (&m)[16], float (&out)[16]) {
  // Inverts the 3x3 part through its cofactors, in double to limit rounding. out must not be the
  // same array as m, as m's translation is still read after out has been partly written.
  const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // The limit is absolute, so very small scales count as singular too: a uniform scale of 0.00001
  // has a determinant of 1e-15.
  if (std::fabs(det) < 1e-12) return false;
  const double inv[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                         (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                         (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) out[4 * r + col] = float(inv[3 * r + col]);
    out[4 * r + 3] = 0.0f;
  }
  // Row vectors: p x M = p3 x A + t, so the inverse's translation is -t x A^-1.
  for (int col = 0; col < 3; ++col) {
    // With a scale of 2 and a move of 4 along x, the inverse scales by 0.5 and moves by -2: the
    // point 1 goes to 6 and back to 1.
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum -= double(m[12 + k]) * inv[3 * k + col];
    out[12 + col] = float(sum);
  }
  out[15] = 1.0f;
  return true;
}

// One joint as the walk collects it. parent is an index into the same skeleton's list, and the
// root has 0, its own index. Without hasBind, the contents of bind are replaced in resolveSkins by
// the inverse of the rest pose.
struct JointEntry {
  std::string name;
  bool hasName = false;
  u32 parent = 0;
  float local[16];
  bool hasBind = false;
  float bind[16];
};

// Numbers the joints of each skeleton in depth-first order and turns their nodes into joint nodes.
// A parent is therefore listed before its children, which the rest pose computation in
// resolveSkins relies on.
struct Walk {
  const ModelDescription& model;
  std::vector<std::vector<JointEntry>> joints;
  std::string& error;

  // enclosing holds, per skeleton, the index of the nearest joint above this node, or -1. It is
  // passed by value so that siblings do not see each other: with B and C below joint A, B gets
  // index 1 and C index 2, and both have parent 0. Nodes that are no joints of a skeleton hand its
  // entry on unchanged.
  bool node(ModelNode& n, std::vector<s32> enclosing) {
    if (n.jointSkeleton >= 0) {
      const u32 s = u32(n.jointSkeleton);
      std::vector<JointEntry>& list = joints[s];
      const std::string& skeleton = model.skeletons[s];
      const std::string label = n.nullName ? "a joint node of skeleton \"" + skeleton + "\""
                                           : "joint node \"" + n.name + "\"";
      // The joint statement leaves the kind alone, so another kind here means that a further
      // statement has claimed the node.
      if (n.typeId != ModelNode::kTransformable) {
        error = label + " is of another kind too";
        return false;
      }
      if (!n.lookAts.empty()) {
        error = label + " takes no look-at";
        return false;
      }
      // A joint without an enclosing one is a root, and the list may only be empty at that point.
      if (enclosing[s] < 0 && !list.empty()) {
        error = "skeleton \"" + skeleton + "\" has two root joints: " + label + " is not inside joint 0";
        return false;
      }
      if (list.size() >= kMaxJoints) {
        error = "skeleton \"" + skeleton + "\" has more than 77 joints";
        return false;
      }
      JointEntry entry;
      entry.name = n.name;
      entry.hasName = !n.nullName;
      entry.parent = enclosing[s] < 0 ? 0 : u32(enclosing[s]);
      std::copy(n.matrix, n.matrix + 16, entry.local);
      entry.hasBind = n.hasInverseBind;
      std::copy(n.inverseBind, n.inverseBind + 16, entry.bind);
      // The size before the entry is added is this joint's index. The children inherit it, and the
      // node's record stores it after the skeleton's index.
      enclosing[s] = s32(list.size());
      n.typeId = ModelNode::kJoint;
      n.kindRecord.clear();
      putLe32(n.kindRecord, s);
      putLe32(n.kindRecord, u32(list.size()));
      list.push_back(entry);
    }
    for (ModelNode& child : n.children)
      if (!node(child, enclosing)) return false;
    return true;
  }
};

// The joint a weights file or a reference names: a joint node's name, else
// a joint index.
bool findJoint(const std::vector<JointEntry>& joints, const std::string& name, u32& index) {
  // Names go before indices, so a joint named "2" hides the joint with index 2. Among equal names
  // the first in walk order is taken. index may be overwritten even when the result is false.
  for (size_t j = 0; j < joints.size(); ++j)
    if (joints[j].hasName && joints[j].name == name) {
      index = u32(j);
      return true;
    }
  return parseIndex(name, index) && index < joints.size();
}

// Splits at spaces, tabs and carriage returns, so lines ending in CR LF work. A # ends the line
// even inside a token: "arm 1#note" gives "arm" and "1".
std::vector<std::string> tokensOf(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
    tokens.push_back(line.substr(i, j - i));
    i = j;
  }
  return tokens;
}

}  // namespace

bool parseSkeletonStatement(const std::vector<std::string>& tokens, ModelDescription& model, std::string& error) {
  if (tokens.size() != 2) {
    error = "\"skeleton\" takes a name";
    return false;
  }
  // Joints and skinned meshes refer to a skeleton by its position in this list and find it by
  // name, so names must be unique.
  for (const std::string& name : model.skeletons)
    if (name == tokens[1]) {
      error = "skeleton \"" + name + "\" is declared twice";
      return false;
    }
  model.skeletons.push_back(tokens[1]);
  return true;
}

// Only marks the node with its skeleton and an optional bind matrix; the kind and the joint index
// come from the walk in resolveSkins.
bool parseJointStatement(const std::vector<std::string>& tokens, const ModelDescription& model, ModelNode& node,
                         std::string& error) {
  if (node.typeId != ModelNode::kTransformable || node.jointSkeleton >= 0) {
    error = "a node has one kind";
    return false;
  }
  // 19 tokens are the keyword, the skeleton, "bind" and 16 matrix values.
  if (tokens.size() != 2 && tokens.size() != 19) {
    error = "a joint is \"joint SKELETON [bind m0 ... m15]\"";
    return false;
  }
  if (tokens.size() == 19 && tokens[2] != "bind") {
    error = "unknown joint setting \"" + tokens[2] + "\"";
    return false;
  }
  s32 skeleton = -1;
  for (size_t s = 0; s < model.skeletons.size(); ++s)
    if (model.skeletons[s] == tokens[1]) skeleton = s32(s);
  if (skeleton < 0) {
    error = "no skeleton \"" + tokens[1] + "\" is declared";
    return false;
  }
  if (tokens.size() == 19) {
    // The values go straight into the node, so a bad one can leave the matrix partly written;
    // hasInverseBind is set only after all 16 have been read.
    for (int i = 0; i < 16; ++i)
      if (!parseFloat(tokens[size_t(3 + i)], node.inverseBind[i])) {
        error = "not a number: " + tokens[size_t(3 + i)];
        return false;
      }
    node.hasInverseBind = true;
  }
  node.jointSkeleton = skeleton;
  return true;
}

// Gathers everything in a local description and touches the model and the node only at the end, so
// a failed statement leaves both unchanged.
bool parseSkinnedMeshStatement(const std::vector<std::string>& tokens, const SkinFileReader& readFile,
                               ModelDescription& model, ModelNode& node, std::string& error,
                               std::vector<std::string>* warnings) {
  if (node.typeId != ModelNode::kTransformable || node.jointSkeleton >= 0) {
    error = "a node has one kind";
    return false;
  }
  if (tokens.size() < 2) {
    error = "\"skinnedmesh\" takes an OBJ file";
    return false;
  }
  SkinnedMeshDesc mesh;
  mesh.file = tokens[1];
  std::string weightsFile, skeleton, material;
  for (size_t i = 2; i < tokens.size(); ++i) {
    const std::string& key = tokens[i];
    if (key == "half") {
      mesh.options.halfPositions = true;
    } else if (key == "streams2") {
      mesh.options.separateStreams = true;
    } else if (key == "fullelements") {
      mesh.options.compactElements = false;
    } else if (key == "reversed") {
      mesh.options.reversedJointIndices = true;
    } else if (key == "weights" || key == "skeleton" || key == "material" || key == "reference" ||
               key == "platform") {
      if (i + 1 >= tokens.size()) {
        error = "\"" + key + "\" takes a value";
        return false;
      }
      const std::string& value = tokens[++i];
      u32 platform = 0;
      // The first four settings keep their value as text; only platform gets as far as being
      // parsed as a number, which must fit a byte.
      if (key == "weights") weightsFile = value;
      else if (key == "skeleton") skeleton = value;
      else if (key == "material") material = value;
      else if (key == "reference") mesh.referenceJoint = value;
      else if (!parseIndex(value, platform) || platform > 255) {
        error = "platform: " + value;
        return false;
      } else {
        mesh.options.platform = u8(platform);
      }
    } else {
      error = "unknown skinned mesh setting \"" + key + "\"";
      return false;
    }
  }
  if (weightsFile.empty() || skeleton.empty()) {
    error = "a skinned mesh takes \"weights FILE\" and \"skeleton NAME\"";
    return false;
  }
  bool found = false;
  for (size_t s = 0; s < model.skeletons.size() && !found; ++s)
    if (model.skeletons[s] == skeleton) {
      mesh.skeleton = u32(s);
      found = true;
    }
  if (!found) {
    error = "no skeleton \"" + skeleton + "\" is declared";
    return false;
  }

  // The OBJ surfaces, with their materials by name as mesh statements have
  // them.
  std::string text;
  if (!readFile(mesh.file, text)) {
    error = "cannot read " + mesh.file;
    return false;
  }
  std::vector<ObjSurface> surfaces;
  std::vector<std::string> notes;
  const bool read = readObjMesh(text, surfaces, error, &notes);
  if (warnings)
    for (const std::string& note : notes) warnings->push_back(mesh.file + ": " + note);
  if (!read) {
    error = mesh.file + ": " + error;
    return false;
  }
  // The weights file has one line per position of the OBJ file, not per vertex of a surface, so
  // the text is parsed again for the number of positions.
  ObjGeometry geometry;
  parseObj(text, geometry, error);
  const size_t positions = geometry.positions.size();
  const std::vector<std::string> names = materialNames(model.materials);
  for (ObjSurface& surface : surfaces) {
    const std::string wanted = surface.material.empty() ? material : surface.material;
    if (wanted.empty()) {
      error = mesh.file + ": faces without usemtl need the skinned mesh's \"material\" setting";
      return false;
    }
    SkinnedSurface out;
    bool named = false;
    for (size_t m = 0; m < names.size() && !named; ++m)
      if (names[m] == wanted) {
        out.material = u32(m);
        named = true;
      }
    if (!named) {
      error = mesh.file + ": no material named \"" + wanted + "\" is declared before the skinned mesh";
      return false;
    }
    out.skeleton = mesh.skeleton;
    out.hasNormals = surface.mesh.hasNormals;
    out.hasTexCoords = surface.mesh.hasTexCoords;
    out.indices = surface.mesh.indices;
    // The vertices get their shape data here; joints and weights are filled in by resolveSkins.
    for (const MeshVertex& v : surface.mesh.vertices) {
      SkinnedVertex s;
      std::copy(v.position, v.position + 3, s.position);
      std::copy(v.normal, v.normal + 3, s.normal);
      std::copy(v.texCoord, v.texCoord + 2, s.texCoord);
      out.vertices.push_back(s);
    }
    mesh.surfaces.push_back(std::move(out));
    // Kept in step with surfaces: entry [s][v] names the OBJ position, and so the line of weights,
    // behind vertex v of surface s.
    mesh.sourcePositions.push_back(std::move(surface.sourcePositions));
  }

  // The weights, one line per OBJ position.
  std::string weights;
  if (!readFile(weightsFile, weights)) {
    error = "cannot read " + weightsFile;
    return false;
  }
  size_t lineNumber = 0;
  // Going up to and including the size handles a last line without a line break. After a final
  // line break this yields one more empty line, which is skipped.
  for (size_t at = 0; at <= weights.size();) {
    size_t end = weights.find('\n', at);
    if (end == std::string::npos) end = weights.size();
    const std::vector<std::string> line = tokensOf(weights.substr(at, end - at));
    at = end + 1;
    // Blank and comment lines are counted for the messages but take no position's place.
    ++lineNumber;
    if (line.empty()) continue;
    const std::string where = weightsFile + ": line " + std::to_string(lineNumber) + ": ";
    // Eight tokens are four pairs, as many as a vertex has slots.
    if (line.size() % 2 != 0 || line.size() > 8) {
      error = where + "one to four pairs JOINT WEIGHT";
      return false;
    }
    std::vector<std::pair<std::string, float>> pairs;
    float sum = 0;
    for (size_t k = 0; k < line.size(); k += 2) {
      float w = 0;
      if (!parseFloat(line[k + 1], w) || w < 0) {
        error = where + "not a weight: " + line[k + 1];
        return false;
      }
      sum += w;
      // The joint stays a name here, as it may belong to a node that has not been parsed yet.
      pairs.emplace_back(line[k], w);
    }
    // Without a positive sum the division below would have no meaning.
    if (!(sum > 0)) {
      error = where + "the weights sum to 0";
      return false;
    }
    // Scales the weights to a sum of 1: 3 and 1 become 0.75 and 0.25.
    for (auto& pair : pairs) pair.second /= sum;
    mesh.weights.push_back(std::move(pairs));
  }
  // Equal counts give each OBJ position its weights, which resolveSkins looks up by position
  // without a further check.
  if (mesh.weights.size() != positions) {
    error = weightsFile + ": " + std::to_string(mesh.weights.size()) + " lines of weights for the " +
            std::to_string(positions) + " positions of " + mesh.file;
    return false;
  }

  // A placeholder in the mesh collection, filled when the model is written.
  mesh.meshPosition = u32(model.meshes.size());
  model.meshes.emplace_back();
  model.skinnedMeshes.push_back(std::move(mesh));
  node.typeId = ModelNode::kMesh;
  node.kindRecord.clear();
  putLe32(node.kindRecord, model.skinnedMeshes.back().meshPosition);
  return true;
}

// Works on a copy and leaves the parsed model as it is. On failure the copy may be half converted
// and should not be used.
bool resolveSkins(const ModelDescription& model, ModelDescription& resolved, std::string& error) {
  resolved = model;
  // The copy ends up with finished records and components instead, so the parsed forms are dropped
  // from it and read from model below.
  resolved.skeletons.clear();
  resolved.skinnedMeshes.clear();
  // There is one list per declared skeleton. A skeleton that no node uses keeps an empty list and
  // is written with a joint count of 0, so the skeleton indices stay valid.
  Walk walk{model, std::vector<std::vector<JointEntry>>(model.skeletons.size()), error};
  if (resolved.hasRoot && !walk.node(resolved.root, std::vector<s32>(model.skeletons.size(), -1))) return false;

  // The collection: per skeleton its inverse bind matrices, then its local
  // matrices and parents.
  std::vector<u8> collection;
  putLe32(collection, 0xB100);
  putLe32(collection, u32(walk.joints.size()));
  for (size_t s = 0; s < walk.joints.size(); ++s) {
    std::vector<JointEntry>& joints = walk.joints[s];
    std::vector<std::array<float, 16>> rest(joints.size());
    // Going in list order works because a parent's rest matrix is complete before its children
    // need it.
    for (size_t j = 0; j < joints.size(); ++j) {
      float world[16];
      // The root's rest pose is its local matrix alone; nodes above it, or between two joints, do
      // not enter the chain.
      if (j == 0) std::copy(joints[j].local, joints[j].local + 16, world);
      else {
        float parent[16];
        std::copy(rest[joints[j].parent].begin(), rest[joints[j].parent].end(), parent);
        multiplyAffine(joints[j].local, parent, world);
      }
      std::copy(world, world + 16, rest[j].begin());
      // A given bind matrix is kept and nothing is inverted, so a joint with a singular rest pose
      // is accepted when it has one.
      if (!joints[j].hasBind && !invertAffine(world, joints[j].bind)) {
        error = "joint " + std::to_string(j) + " of skeleton \"" + model.skeletons[s] +
                "\" has a singular rest pose: give its \"bind\" matrix";
        return false;
      }
    }
    putLe32(collection, u32(joints.size()));
    // Two passes, since the bind matrices of all the skeleton's joints come before the first local
    // matrix.
    for (const JointEntry& j : joints) putBeMatrix(collection, j.bind);
    for (const JointEntry& j : joints) {
      putBeMatrix(collection, j.local);
      putLe32(collection, j.parent);
    }
  }
  if (!model.skeletons.empty()) resolved.components.push_back(std::move(collection));

  // This has to follow the walk, as joint names can be turned into indices only when the lists are
  // complete.
  for (const SkinnedMeshDesc& desc : model.skinnedMeshes) {
    const std::vector<JointEntry>& joints = walk.joints[desc.skeleton];
    const std::string& skeleton = model.skeletons[desc.skeleton];
    SkinnedMeshOptions options = desc.options;
    // Without a reference setting the index keeps its default; otherwise findJoint writes it
    // straight into the copied options.
    if (!desc.referenceJoint.empty() && !findJoint(joints, desc.referenceJoint, options.referenceJoint)) {
      error = desc.file + ": reference: skeleton \"" + skeleton + "\" has no joint \"" + desc.referenceJoint + "\"";
      return false;
    }
    std::vector<SkinnedSurface> surfaces = desc.surfaces;
    for (size_t s = 0; s < surfaces.size(); ++s) {
      for (size_t v = 0; v < surfaces[s].vertices.size(); ++v) {
        SkinnedVertex& vertex = surfaces[s].vertices[v];
        // Vertices that come from the same OBJ position share its weights, even across surfaces.
        const auto& pairs = desc.weights[desc.sourcePositions[s][v]];
        // Clears the four slots first, so that a vertex with fewer pairs has joint 0 with weight 0
        // in the rest.
        for (int k = 0; k < 4; ++k) {
          vertex.weights[k] = 0;
          vertex.joints[k] = 0;
        }
        for (size_t k = 0; k < pairs.size(); ++k) {
          u32 joint = 0;
          if (!findJoint(joints, pairs[k].first, joint)) {
            error = desc.file + ": skeleton \"" + skeleton + "\" has no joint \"" + pairs[k].first + "\"";
            return false;
          }
          // Fits a byte, because findJoint returns an index within the list and the walk caps the
          // list at kMaxJoints.
          vertex.joints[k] = u8(joint);
          vertex.weights[k] = pairs[k].second;
        }
      }
    }
    // Fills the placeholder that parsing reserved, at the index the mesh node already refers to.
    std::vector<u8>& record = resolved.meshes[desc.meshPosition];
    record.clear();
    putLe32(record, 0xC052);
    if (!writeSkinnedMesh(surfaces, options, record, error)) {
      error = desc.file + ": " + error;
      return false;
    }
  }
  return true;
}

}  // namespace RvTools
