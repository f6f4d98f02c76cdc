/*
 * Turns a model description into the binary model record and, in the other direction, model text
 * into a description. Text goes through tokenize into lines, and Parser applies them one by one to
 * a ModelDescription, keeping a stack of the open nodes; meshes and materials are turned into
 * record bytes or effect data on the way. writeModel then numbers the node tree, writes the
 * materials, the components and the tree, in that order, because materials refer to node numbers
 * and effect materials add to the components. References by name to nodes and other parameters
 * stay text until writing, so a statement may name a node that comes later. The helpers report
 * failure by returning false with a message in error, and the output may then be partly filled.
 */
#include "lib/ModelWriter.h"

#include "lib/GeneralMeshWriter.h"
#include "lib/ModelMeshes.h"
#include "lib/ObjReader.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

namespace RvTools {

namespace {

// Bytes go out lowest first whatever the host's order: 0x11223344 becomes 44 33 22 11. The
// big-endian word that Parser::state makes therefore can't use this function.
void putU32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}
// The float's bit pattern is written unchanged, so 1.0f (0x3F800000) becomes 00 00 80 3F.
void putFloat(std::vector<u8>& out, float v) { putU32(out, std::bit_cast<u32>(v)); }
void putBytes(std::vector<u8>& out, const std::vector<u8>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// --- Writing.

struct NodeIndices {
  std::map<std::string, u32> byName;  // first node of each name
  u32 count = 0;
};

// Numbers the tree in preorder, a node before its children: a root with children B (which has
// child C) and D gives root 0, B 1, C 2, D 3. writeSubtree counts in the same order, and both must
// change together or look-ats and effect parameters would point at the wrong nodes.
void numberNodes(const ModelNode& node, NodeIndices& indices) {
  // emplace leaves an existing entry alone, so a repeated name keeps its first node. Nodes without
  // a name get no entry but still use up a number.
  if (!node.nullName) indices.byName.emplace(node.name, indices.count);
  ++indices.count;
  for (const ModelNode& child : node.children) numberNodes(child, indices);
}

// Writes one node and, recursively, its children. The node's own state block is not written here
// but by the caller, right after the node, so writeModel has to do this for the root.
bool writeSubtree(const ModelNode& node, const NodeIndices& indices, u32& position, std::vector<u8>& out,
                  std::string& error) {
  // The number is taken before the children are written, which keeps position in step with
  // numberNodes.
  const u32 self = position++;
  putU32(out, node.typeId);
  putU32(out, node.hidden ? 1 : 0);
  putU32(out, 0);
  if (node.nullName) {
    // 255 in the length byte means that the node has no name. An empty name is a different case
    // and is written as length 0.
    out.push_back(255);
  } else {
    // 254 is the longest length that one byte can hold besides the 255 that marks a nameless node.
    if (node.name.size() > 254) {
      error = "node name longer than 254 bytes: " + node.name.substr(0, 32) + "...";
      return false;
    }
    out.push_back(u8(node.name.size()));
    out.insert(out.end(), node.name.begin(), node.name.end());
  }
  putU32(out, node.passMask);
  putU32(out, node.userFlags);
  if (node.hasUserText) {
    putU32(out, u32(node.userText.size()));
    out.insert(out.end(), node.userText.begin(), node.userText.end());
  } else {
    // All ones stands for no user text, while a text that is present but empty has length 0.
    putU32(out, 0xFFFFFFFFu);
  }
  putU32(out, u32(node.userData.size()));
  putBytes(out, node.userData);
  // A joint node's record is the plain node record and its kind's part
  // (its matrix lives in the skeleton).
  if (node.typeId == ModelNode::kJoint) {
    putBytes(out, node.kindRecord);
    for (const ModelNode& child : node.children) {
      if (!writeSubtree(child, indices, position, out, error)) return false;
      putU32(out, u32(child.state.size()));
      putBytes(out, child.state);
    }
    // A zero word where the next child's type id would stand ends the list of children.
    putU32(out, 0);
    return true;
  }
  for (float f : node.matrix) putFloat(out, f);
  // Look-ats are resolved here because a target may be any named node of the tree, also one that
  // comes later in the text. Each takes three words: the tag 0xD001, this node's number and the
  // target's number.
  for (const std::string& target : node.lookAts) {
    auto found = indices.byName.find(target);
    if (found == indices.byName.end()) {
      error = "look-at target \"" + target + "\" names no node";
      return false;
    }
    putU32(out, 0xD001);
    putU32(out, self);  // every node written here is a transformable
    putU32(out, found->second);
  }
  // A zero in place of another 0xD001 tag ends the look-ats, and it is written even when there are
  // none.
  putU32(out, 0);
  putBytes(out, node.kindRecord);
  for (const ModelNode& child : node.children) {
    if (!writeSubtree(child, indices, position, out, error)) return false;
    putU32(out, u32(child.state.size()));
    putBytes(out, child.state);
  }
  putU32(out, 0);
  return true;
}

// --- Text.

struct Line {
  int number = 0;
  std::vector<std::string> tokens;
  // Set per token, parallel to tokens: true where the token was written in quotes. openNode uses
  // it to tell the opening brace from a node named "{".
  std::vector<bool> quoted;
};

// Splits the text into lines of tokens. Blank and comment lines are counted but not stored, so
// Parser can rely on tokens[0] and still report the line numbers of the source text.
bool tokenize(std::string_view text, std::vector<Line>& lines, std::string& error) {
  int number = 0;
  std::size_t i = 0;
  // The comparison is <= so that a last line without a line feed is handled like the others. Text
  // that ends in a line feed gives one more, empty line, which is dropped below.
  while (i <= text.size()) {
    ++number;
    Line line;
    line.number = number;
    while (i < text.size() && text[i] != '\n') {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        while (i < text.size() && text[i] != '\n') ++i;
      } else if (c == '"') {
        std::string token;
        ++i;
        bool closed = false;
        while (i < text.size() && text[i] != '\n') {
          // A backslash escapes just a quote or another backslash. Before other characters it
          // stays in the text, so "a\b" keeps its three characters.
          if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            token += text[i + 1];
            i += 2;
          } else if (text[i] == '"') {
            ++i;
            closed = true;
            break;
          } else {
            token += text[i++];
          }
        }
        // Quoted text has to end on its own line. No token can therefore contain a line feed,
        // which the key in Parser::showMesh depends on.
        if (!closed) {
          error = "line " + std::to_string(number) + ": unterminated quoted text";
          return false;
        }
        line.tokens.push_back(token);
        line.quoted.push_back(true);
      } else {
        // A '#' ends an unquoted token even in the middle of a word: a#b gives the token a and a
        // comment. A name that contains '#' needs quotes.
        std::string token;
        while (i < text.size() && text[i] != '\n' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
               text[i] != '#')
          token += text[i++];
        line.tokens.push_back(token);
        line.quoted.push_back(false);
      }
    }
    ++i;  // the line feed
    if (!line.tokens.empty()) lines.push_back(std::move(line));
  }
  return true;
}

// Accepts decimal or 0x hexadecimal and insists that the whole token is used. Signs, an empty
// token, a bare 0x, trailing characters and values above 0xFFFFFFFF give false.
bool parseU32(const std::string& token, u32& value) {
  const char* begin = token.data();
  const char* end = begin + token.size();
  int base = 10;
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  if (begin == end) return false;
  auto [p, ec] = std::from_chars(begin, end, value, base);
  return ec == std::errc() && p == end;
}

// The sign is taken off first, so hexadecimal works for negative numbers too: -0x10 gives -16.
bool parseS32(const std::string& token, s32& value) {
  if (!token.empty() && token[0] == '-') {
    u32 magnitude = 0;
    // The negative side reaches one further than the positive one. A magnitude of 0x80000000 gives
    // -2147483648, and the negation is done in 64 bits because that magnitude does not fit a
    // positive s32.
    if (!parseU32(token.substr(1), magnitude) || magnitude > 0x80000000u) return false;
    value = s32(-s64(magnitude));
    return true;
  }
  u32 v = 0;
  if (!parseU32(token, v) || v > 0x7FFFFFFFu) return false;
  value = s32(v);
  return true;
}

// from_chars does not depend on the locale and reads inf and nan as numbers, hence the isfinite
// test. A token such as 0x10 fails here because parsing stops at the x; the emitter statement
// tries parseU32 for those.
bool parseFloat(const std::string& token, float& value) {
  const char* end = token.data() + token.size();
  auto [p, ec] = std::from_chars(token.data(), end, value);
  return ec == std::errc() && p == end && std::isfinite(value);
}

// Two digits make one byte, in the order written: 0a1F gives 0A 1F. A single "-" stands for no
// bytes, so that a statement can name an empty record. There is no 0x prefix, since the x is
// refused as a digit.
bool parseHex(const std::string& token, std::vector<u8>& out) {
  out.clear();
  if (token == "-") return true;
  if (token.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < token.size(); i += 2) {
    u8 byte = 0;
    auto [p, ec] = std::from_chars(token.data() + i, token.data() + i + 2, byte, 16);
    if (ec != std::errc() || p != token.data() + i + 2) return false;
    out.push_back(byte);
  }
  return true;
}

// Replaces the upper 3x3 part of the matrix and leaves the translation in elements 12 to 14 as it
// was. Angles are in degrees. With az = 90 the first row becomes (0, 1, 0), so the x axis turns
// onto y. A scale set earlier is lost, so in a node the rotate statement has to come before scale.
void setRotation(float (&m)[16], float ax, float ay, float az) {
  // Row vectors: p x Rx x Ry x Rz turns about x first.
  const float d = std::numbers::pi_v<float> / 180.0f;
  auto multiply = [](const float (&a)[9], const float (&b)[9], float (&r)[9]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
  };
  const float cx = std::cos(ax * d), sx = std::sin(ax * d);
  const float cy = std::cos(ay * d), sy = std::sin(ay * d);
  const float cz = std::cos(az * d), sz = std::sin(az * d);
  const float rx[9] = {1, 0, 0, 0, cx, sx, 0, -sx, cx};
  const float ry[9] = {cy, 0, -sy, 0, 1, 0, sy, 0, cy};
  const float rz[9] = {cz, sz, 0, -sz, cz, 0, 0, 0, 1};
  float xy[9], xyz[9];
  multiply(rx, ry, xy);
  multiply(xy, rz, xyz);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[4 * r + c] = xyz[3 * r + c];
}

// Applies tokenized lines to a ModelDescription. run sets m_line, and the helpers token, count,
// floats and oneU32 read the current statement from there, so they are valid just while a
// statement is being handled.
class Parser {
 public:
  Parser(const ModelFileReader& readFile, ModelDescription& out, std::string& error,
         std::vector<std::string>* warnings)
      : m_readFile(readFile), m_out(out), m_error(error), m_warnings(warnings) {}

  // The first failing statement ends the parse, and its message gets the line number in front
  // here, so the statement functions leave it out. What earlier statements put into the
  // description stays there.
  bool run(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
      m_line = &line;
      if (!statement(line)) {
        m_error = "line " + std::to_string(line.number) + ": " + m_error;
        return false;
      }
    }
    // Open nodes are found at the end of the text, where no single line is to blame. The innermost
    // open node is the one named.
    if (!m_stack.empty()) {
      m_error = "node \"" + m_stack.back()->name + "\" is not closed";
      return false;
    }
    return true;
  }

 private:
  bool fail(const std::string& message) {
    m_error = message;
    return false;
  }
  const std::string& token(std::size_t i) const { return m_line->tokens[i]; }
  std::size_t count() const { return m_line->tokens.size(); }

  // Reads exactly n numbers starting at token first, which must be the last tokens of the line.
  // For light directional R G B INTENSITY the call is floats(2, 4, v), so the line must have 6
  // tokens. A bad number further along leaves the earlier ones already stored in out.
  bool floats(std::size_t first, std::size_t n, float* out) {
    if (count() != first + n) return fail("\"" + token(0) + "\" takes " + std::to_string(n) + " numbers");
    for (std::size_t i = 0; i < n; ++i) {
      if (!parseFloat(token(first + i), out[i])) return fail("not a number: " + token(first + i));
    }
    return true;
  }
  bool oneU32(u32& value) {
    if (count() != 2 || !parseU32(token(1), value)) return fail("\"" + token(0) + "\" takes one integer");
    return true;
  }

  // Whether a word is a top-level or a node statement depends on the stack alone: with a node open
  // it goes to nodeStatement, so materials, components and the like must stand outside the nodes.
  bool statement(const Line& line) {
    const std::string& word = line.tokens[0];
    if (word == "}" && count() == 1) {
      if (m_stack.empty()) return fail("\"}\" without a node");
      m_stack.pop_back();
      return true;
    }
    if (word == "node") return openNode();
    if (m_stack.empty()) return topLevel(word);
    return nodeStatement(word, *m_stack.back());
  }

  bool openNode() {
    // The brace must be the last token and unquoted. A node may still be called "{" when the name
    // is quoted and a plain brace follows.
    if (count() < 2 || count() > 3 || token(count() - 1) != "{" || m_line->quoted[count() - 1])
      return fail("a node is \"node [NAME] {\"");
    ModelNode* node;
    if (m_stack.empty()) {
      // hasRoot stays set after the root is closed, so a second top-level node is refused as well
      // as one that would open later in the text.
      if (m_out.hasRoot) return fail("a model has one root node");
      m_out.hasRoot = true;
      node = &m_out.root;
    } else {
      // Growing this vector may move the siblings, but those are closed and no longer on the
      // stack. An open node's own vector grows just while that node is on top, so the pointers in
      // m_stack stay valid.
      m_stack.back()->children.emplace_back();
      node = &m_stack.back()->children.back();
    }
    if (count() == 3) {
      // A given name clears nullName even when it is the empty text "", which writeSubtree then
      // writes with length 0 instead of 255.
      node->name = token(1);
      node->nullName = false;
    }
    m_stack.push_back(node);
    return true;
  }

  bool topLevel(const std::string& word) {
    if (word == "header") {
      if (count() != 3 || !parseU32(token(1), m_out.header[0]) || !parseU32(token(2), m_out.header[1]))
        return fail("\"header\" takes two integers");
      return true;
    }
    if (word == "sphere") return floats(1, 4, m_out.sphere);
    if (word == "box") return floats(1, 6, m_out.box);
    if (word == "material") return material();
    if (word == "param") return parameter();
    if (word == "component") {
      u32 type = 0;
      std::vector<u8> record;
      if (count() != 3 || !parseU32(token(1), type) || !parseHex(token(2), record))
        return fail("\"component\" takes a type id and the record's bytes");
      // The type id is put in front of the record's bytes, because writeModel writes a component
      // as it stands and checks its first four bytes for a non-zero type id.
      std::vector<u8> bytes;
      putU32(bytes, type);
      putBytes(bytes, record);
      m_out.components.push_back(std::move(bytes));
      return true;
    }
    // Skinning (lib/ModelSkins.h).
    if (word == "skeleton") return parseSkeletonStatement(m_line->tokens, m_out, m_error);
    if (word == "rawblock") {
      std::vector<u8> block;
      if (count() != 2 || !parseHex(token(1), block)) return fail("\"rawblock\" takes the block's bytes");
      m_out.rawBlocks.push_back(std::move(block));
      return true;
    }
    return fail("unknown statement \"" + word + "\"");
  }

  // The word after the name chooses the form. The raw form takes settings as key and value pairs
  // in any order, and a repeated key overrides the earlier value. The record is built after the
  // loop, so a bad setting adds no material.
  bool material() {
    if (count() >= 4 && token(2) == "effect") return effectMaterial();
    if (count() < 4 || token(2) != "raw")
      return fail("a material is \"material NAME raw TYPE ...\" or \"material NAME effect FILE ...\"");
    u32 type = 0;
    if (!parseU32(token(3), type) || type == 0) return fail("material type id: " + token(3));
    u32 priority = 0, flag = 0;
    std::vector<u8> data;
    for (std::size_t i = 4; i < count(); i += 2) {
      if (i + 1 >= count()) return fail("\"" + token(i) + "\" takes a value");
      const std::string& key = token(i);
      if (key == "priority") {
        if (!parseU32(token(i + 1), priority)) return fail("priority: " + token(i + 1));
      } else if (key == "flag") {
        if (!parseU32(token(i + 1), flag) || flag > 255) return fail("flag: " + token(i + 1));
      } else if (key == "data") {
        if (!parseHex(token(i + 1), data)) return fail("data: " + token(i + 1));
      } else {
        return fail("unknown material setting \"" + key + "\"");
      }
    }
    ModelMaterial& material = m_out.materials.emplace_back();
    material.record = rawMaterialRecord(type, token(1), priority, u8(flag), data);
    return true;
  }

  bool effectMaterial() {
    std::string text;
    if (!m_readFile(token(3), text)) return fail("cannot read " + token(3));
    ModelMaterial material;
    material.isEffect = true;
    std::string message;
    if (!effectMaterialFromText(text, material.effect, message)) return fail(token(3) + ": " + message);
    // The name in the statement replaces the one from the file, so one effect file can serve
    // several materials with different names.
    material.effect.name = token(1);
    for (std::size_t i = 4; i < count(); i += 2) {
      if (i + 1 >= count()) return fail("\"" + token(i) + "\" takes a value");
      u32 value = 0;
      if (!parseU32(token(i + 1), value)) return fail(token(i) + ": " + token(i + 1));
      if (token(i) == "priority") {
        material.effect.renderPriority = value;
      } else if (token(i) == "flag" && value <= 255) {
        material.effect.materialFlag = u8(value);
      } else {
        return fail("unknown material setting \"" + token(i) + "\"");
      }
    }
    m_out.materials.push_back(std::move(material));
    return true;
  }

  // Adds to the latest material, which is why the statement has to follow its effect material
  // without another material between them.
  bool parameter() {
    if (m_out.materials.empty() || !m_out.materials.back().isEffect)
      return fail("\"param\" follows an effect material");
    ModelMaterial& material = m_out.materials.back();
    u32 kind = 0;
    if (count() < 3 || !effectParameterKind(token(2), kind)) return fail("a parameter is \"param NAME KIND ...\"");
    EffectParameterDesc parameter;
    std::string node, other;
    const std::size_t values = count() - 3;
    if (kind == kEffectTexture) {
      if (values != 1) return fail("a texture parameter takes a file");
      parameter = EffectParameterDesc::texture(token(1), token(3));
    } else if (kind == kEffectFlag) {
      if (values != 1 || (token(3) != "0" && token(3) != "1")) return fail("a flag parameter takes 0 or 1");
      parameter = EffectParameterDesc::flag(token(1), token(3) == "1");
    } else if (kind == kEffectNodeZAxis || kind == kEffectNodePosition || kind == kEffectLightColor ||
               kind == kEffectLightColorScaled) {
      if (values != (kind == kEffectLightColorScaled ? 2u : 1u))
        return fail("\"" + token(2) + "\" takes a node" + (kind == kEffectLightColorScaled ? " and a parameter" : ""));
      // The node index is -1 for now. Node numbers exist once the whole tree is known, so
      // writeMaterial fills it in from the name kept below.
      parameter = EffectParameterDesc::nodeKind(token(1), kind, -1);
      node = token(3);
      if (kind == kEffectLightColorScaled) other = token(4);
    } else {
      std::vector<float> v(values);
      for (std::size_t i = 0; i < values; ++i) {
        if (!parseFloat(token(3 + i), v[i])) return fail("not a number: " + token(3 + i));
      }
      // The float desc gets its type from the values given, and the comparison below makes sure
      // that it agrees with the kind written in the text.
      parameter = EffectParameterDesc::floats(token(1), v);
      if (parameter.type != kind) return fail("\"" + token(2) + "\" takes another number of values");
    }
    material.effect.parameters.push_back(std::move(parameter));
    // An entry is added for each param statement, empty where the kind takes no node or other
    // parameter, because writeMaterial looks these names up by position.
    material.parameterNodes.push_back(node);
    material.otherParameters.push_back(other);
    return true;
  }

  bool nodeStatement(const std::string& word, ModelNode& node) {
    if (word == "matrix") return floats(1, 16, node.matrix);
    // The matrix works on row vectors, so the translation is the fourth row, elements 12 to 14.
    // The rest of the matrix is not touched.
    if (word == "translate") return floats(1, 3, node.matrix + 12);
    if (word == "rotate") {
      float a[3];
      if (!floats(1, 3, a)) return false;
      setRotation(node.matrix, a[0], a[1], a[2]);
      return true;
    }
    if (word == "scale") {
      float s[3];
      if (!floats(1, 3, s)) return false;
      // Row r is multiplied by s[r], which with row vectors scales along the node's own axes
      // before the rotation. After rotate 0 0 90, scale 2 1 1 turns the first row (0, 1, 0) into
      // (0, 2, 0). Repeated scale statements multiply.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) node.matrix[4 * r + c] *= s[r];
      return true;
    }
    if (word == "hidden" && count() == 1) {
      node.hidden = true;
      return true;
    }
    if (word == "passmask") return oneU32(node.passMask);
    if (word == "userflags") return oneU32(node.userFlags);
    if (word == "usertext") {
      if (count() != 2) return fail("\"usertext\" takes one text");
      node.userText = token(1);
      node.hasUserText = true;
      return true;
    }
    if (word == "userdata") {
      if (count() != 2 || !parseHex(token(1), node.userData)) return fail("\"userdata\" takes the bytes");
      return true;
    }
    if (word == "lookat") {
      if (count() != 2) return fail("\"lookat\" takes a node name");
      node.lookAts.push_back(token(1));
      return true;
    }
    if (word == "light") return light(node);
    if (word == "camera") return camera(node);
    if (word == "state") return state(node);
    if (word == "collision") return collision(node);
    if (word == "mesh") return mesh(node);
    if (word == "forcefield") return forceField(node);
    if (word == "sprite") return sprite(node);
    if (word == "rectangle") return rectangle(node);
    if (word == "emitter") return emitter(node);
    if (word == "generalmesh") return generalMesh(node);
    // Skinning (lib/ModelSkins.h).
    if (word == "joint") return parseJointStatement(m_line->tokens, m_out, node, m_error);
    if (word == "skinnedmesh")
      return parseSkinnedMeshStatement(m_line->tokens, m_readFile, m_out, node, m_error, m_warnings);
    return fail("unknown node statement \"" + word + "\"");
  }

  // The type id doubles as the sign that no kind was chosen yet: a statement that gives a node its
  // kind changes it, and the next one is refused. The mesh is built against the materials declared
  // so far, so materials must come before the mesh that uses them.
  bool mesh(ModelNode& node) {
    if (node.typeId != ModelNode::kTransformable) return fail("a node has one kind");
    MeshSettings settings;
    std::string message;
    if (!parseMeshSettings(m_line->tokens, settings, message)) return fail(message);
    return showMesh(node, [&](std::vector<u8>& record) {
      std::string text;
      if (!m_readFile(settings.file, text)) return fail("cannot read " + settings.file);
      if (!buildStaticMeshRecord(text, settings, materialNames(m_out.materials), record, message, m_warnings))
        return fail(message);
      return true;
    });
  }

  // --- General meshes (GeneralMeshWriter.h): the node shows a general mesh
  // of the mesh collection; one statement text gives one shared mesh.
  bool generalMesh(ModelNode& node) {
    if (node.typeId != ModelNode::kTransformable) return fail("a node has one kind");
    GeneralMeshSettings settings;
    std::string message;
    if (!parseGeneralMeshSettings(m_line->tokens, settings, message)) return fail(message);
    return showMesh(node, [&](std::vector<u8>& record) {
      if (!buildGeneralMeshRecord(settings, m_readFile, materialNames(m_out.materials), record, message, m_warnings))
        return fail(message);
      return true;
    });
  }

  // Makes the node show a mesh of the mesh collection. One statement text
  // gives one shared mesh: build(record) writes it the first time (false
  // when it failed), later statements of the same text reuse it.
  template <class Build>
  bool showMesh(ModelNode& node, Build&& build) {
    // The tokens are joined with line feeds, which no token can contain, so different token lists
    // give different keys: mesh "a b" and mesh a b stay apart. Spacing and comments make no
    // difference.
    std::string key;
    for (const std::string& t : m_line->tokens) key += t + '\n';
    auto known = m_meshPositions.find(key);
    u32 position;
    if (known != m_meshPositions.end()) {
      position = known->second;
    } else {
      std::vector<u8> record;
      // build runs before anything is stored, so a failure leaves the mesh list, the map and the
      // node as they were.
      if (!build(record)) return false;
      // The position is the list size before the push, counted from 0, and it is the whole of the
      // node's kind record. Inserting or reordering entries of meshes later would break the nodes
      // that refer to them.
      position = u32(m_out.meshes.size());
      m_out.meshes.push_back(std::move(record));
      m_meshPositions.emplace(key, position);
    }
    node.typeId = ModelNode::kMesh;
    node.kindRecord.clear();
    putU32(node.kindRecord, position);
    return true;
  }

  // light directional R G B INTENSITY: a directional light (0x1101) with
  // both colours R G B (alpha 1); its four leading words are 0.
  bool light(ModelNode& node) {
    if (node.typeId != ModelNode::kTransformable) return fail("a node has one kind");
    float v[4];
    if (count() != 6 || token(1) != "directional") return fail("a light is \"light directional R G B INTENSITY\"");
    if (!floats(2, 4, v)) return false;
    node.typeId = 0x1101;
    node.kindRecord.clear();
    // The record comes to 52 bytes: four zero words, two colours of four floats each and the
    // intensity.
    for (int i = 0; i < 4; ++i) putU32(node.kindRecord, 0);
    for (int colour = 0; colour < 2; ++colour) {
      for (int i = 0; i < 3; ++i) putFloat(node.kindRecord, v[i]);
      putFloat(node.kindRecord, 1.0f);
    }
    putFloat(node.kindRecord, v[3]);
    return true;
  }

  bool forceField(ModelNode& node) {
    if (node.typeId != ModelNode::kTransformable) return fail("a node has one kind");
    float v[3];
    node.kindRecord.clear();
    // The token count is part of each test, so a known kind with the wrong number of values ends
    // at the usage message below. The type id is set after the numbers have parsed.
    if (count() == 5 && token(1) == "constant") {
      if (!floats(2, 3, v)) return false;
      node.typeId = 0xA001;
      for (float f : v) putFloat(node.kindRecord, f);
      return true;
    }
    if (count() == 3 && token(1) == "quadratic") {
      if (!floats(2, 1, v)) return false;
      node.typeId = 0xA002;
      putFloat(node.kindRecord, v[0]);
      return true;
    }
    if (count() == 4 && token(1) == "exponential") {
      if (!floats(2, 2, v)) return false;
      node.typeId = 0xA003;
      putFloat(node.kindRecord, v[0]);
      putFloat(node.kindRecord, v[1]);
      return true;
    }
    return fail("a force field is \"forcefield constant X Y Z\", \"forcefield exponential S D\" or "
                "\"forcefield quadratic V\"");
  }

  bool sprite(ModelNode& node) {
    if (node.typeId != ModelNode::kTransformable) return fail("a node has one kind");
    u32 material = 0;
    float v[2];
    // The material is given by its index, not by name, and goes into the record as written.
    if (count() != 4 || !parseU32(token(1), material)) return fail("\"sprite\" takes a material index, width, height");
    if (!floats(2, 2, v)) return false;
    node.typeId = 0x4002;
    node.kindRecord.clear();
    putU32(node.kindRecord, material);
    putFloat(node.kindRecord, v[0]);
    putFloat(node.kindRecord, v[1]);
    return true;
  }

  // --- GUI rectangles: the node becomes a rectangle marker (text, hit and
  // clip areas), its record the height (along local y) and then the width.
  bool rectangle(ModelNode& node) {
    if (node.typeId != ModelNode::kTransformable) return fail("a node has one kind");
    float size[2];
    if (!floats(1, 2, size)) return false;
    if (!(size[0] > 0) || !(size[1] > 0)) return fail("a rectangle's width and height are positive");
    node.typeId = ModelNode::kRectangle;
    node.kindRecord.clear();
    putFloat(node.kindRecord, size[1]);
    putFloat(node.kindRecord, size[0]);
    return true;
  }

  // emitter KEY VALUES... (see the header comment).
  bool emitter(ModelNode& node) {
    if (node.typeId != ModelNode::kTransformable) return fail("a node has one kind");
    std::string name;
    bool hasName = false;
    u32 material = 0, flags = 0, maxParticles = 0, seed = 0;
    float duration = 1, warmUp[2] = {0, 0}, angles[2] = {0, 0}, stretch[2] = {0, 0};
    u32 shapeId = 0x2001;
    std::vector<float> shapeFields = {0, 0};
    struct Curve {
      std::vector<float> keys;  // time, value pairs
      float start = 0, end = 0;
    };
    std::vector<Curve> curves(24);
    s32 atlasInts[2] = {1, 1};
    u32 frames = 0, loopStart = 0, repeats = 0;
    float fps = 0;
    std::vector<u32> meshes, fields;
    // Counts the numeric tokens in a row from i on. This tells where a list of free length ends:
    // at the next word that is no number. Both decimal floats and hexadecimal integers count.
    auto numbersFrom = [&](std::size_t i) {
      std::size_t n = 0;
      float v;
      u32 u;
      while (i + n < count() && (parseFloat(token(i + n), v) || parseU32(token(i + n), u))) ++n;
      return n;
    };
    for (std::size_t i = 1; i < count();) {
      const std::string key = token(i);
      const std::size_t n = numbersFrom(i + 1);
      // Asks for at least k numbers. Settings of fixed length then step over exactly k, so one
      // number too many is taken for the next key and refused: duration 1 2 fails with the unknown
      // setting "2".
      auto need = [&](std::size_t k) { return n >= k ? true : fail("\"" + key + "\" takes " + std::to_string(k) + " numbers"); };
      // Handled before the numbers are looked at, since a name may itself look like a number.
      if (key == "name") {
        if (i + 1 >= count()) return fail("\"name\" takes a text");
        name = token(i + 1);
        hasName = true;
        i += 2;
        continue;
      }
      if (key == "shape") {
        if (i + 1 >= count()) return fail("\"shape\" takes a kind");
        static const std::pair<const char*, std::pair<u32, std::size_t>> kinds[] = {
            {"omni", {0x2001, 2}}, {"plane", {0x2002, 4}}, {"disk", {0x2003, 4}}, {"cylinder", {0x2004, 5}},
            {"sphere", {0x2005, 4}}};
        const std::string kind = token(i + 1);
        // Zero means that no kind matched, which works because each kind in the table takes at
        // least two numbers.
        std::size_t want = 0;
        for (const auto& k : kinds)
          if (kind == k.first) shapeId = k.second.first, want = k.second.second;
        if (want == 0) return fail("unknown emitter shape \"" + kind + "\"");
        if (numbersFrom(i + 2) < want) return fail("shape " + kind + " takes " + std::to_string(want) + " numbers");
        shapeFields.assign(want, 0);
        for (std::size_t k = 0; k < want; ++k)
          if (!parseFloat(token(i + 2 + k), shapeFields[k])) return fail("not a number: " + token(i + 2 + k));
        i += 2 + want;
        continue;
      }
      // The numbers as floats (whole numbers in hexadecimal too).
      std::vector<float> v(n);
      // parseFloat goes first, and tokens that it can't read, such as 0x10, are taken as whole
      // numbers and give 16.0.
      for (std::size_t k = 0; k < n; ++k) {
        u32 u = 0;
        if (!parseFloat(token(i + 1 + k), v[k]) && parseU32(token(i + 1 + k), u)) v[k] = float(u);
      }
      // Whole numbers are parsed again from the token instead of being cast from v, because a
      // float can't hold all of them: 16777217 would come back as 16777216.
      auto asU32 = [&](std::size_t k, u32& out) {
        if (!parseU32(token(i + 1 + k), out)) return fail("not a whole number: " + token(i + 1 + k));
        return true;
      };
      if (key == "material" || key == "flags" || key == "max" || key == "seed") {
        if (!need(1)) return false;
        u32& out = key == "material" ? material : key == "flags" ? flags : key == "max" ? maxParticles : seed;
        if (!asU32(0, out)) return false;
        i += 2;
      } else if (key == "duration") {
        if (!need(1)) return false;
        duration = v[0];
        i += 2;
      } else if (key == "warmup" || key == "angles" || key == "stretch") {
        if (!need(2)) return false;
        float* out = key == "warmup" ? warmUp : key == "angles" ? angles : stretch;
        out[0] = v[0];
        out[1] = v[1];
        i += 3;
      } else if (key == "curve") {
        u32 index = 0;
        if (!need(3) || !asU32(0, index)) return false;
        if (index >= 24) return fail("an emitter has curves 0 to 23");
        // A constant curve and keys exclude each other, and the later statement for an index wins.
        // Clearing the keys here makes start and end count again, as they are written just when
        // there are no keys.
        curves[index].keys.clear();
        curves[index].start = v[1];
        curves[index].end = v[2];
        i += 4;
      } else if (key == "keys") {
        u32 index = 0;
        if (!need(3) || !asU32(0, index)) return false;
        if (index >= 24) return fail("an emitter has curves 0 to 23");
        // One of the n numbers is the curve index, so the rest must be even. For keys 5 0 1 1 0, n
        // is 5, which leaves the pairs (0, 1) and (1, 0), and the loop steps over 6 tokens.
        if ((n - 1) % 2 != 0) return fail("\"keys\" takes a curve and time, value pairs");
        curves[index].keys.assign(v.begin() + 1, v.end());
        i += 1 + n;
      } else if (key == "atlas") {
        if (!need(6)) return false;
        u32 c = 0, r = 0;
        // The number at position 3 is fps and may have a fraction, so it is skipped here and taken
        // from v below. The other five must be whole.
        if (!asU32(0, c) || !asU32(1, r) || !asU32(2, frames) || !asU32(4, loopStart) || !asU32(5, repeats))
          return false;
        atlasInts[0] = s32(c);
        atlasInts[1] = s32(r);
        fps = v[3];
        i += 7;
      } else if (key == "meshes" || key == "fields") {
        std::vector<u32>& out = key == "meshes" ? meshes : fields;
        // A repeated list replaces the earlier one, and a list without numbers is allowed and
        // leaves it empty.
        out.clear();
        for (std::size_t k = 0; k < n; ++k) {
          u32 x = 0;
          if (!asU32(k, x)) return false;
          out.push_back(x);
        }
        i += 1 + n;
      } else {
        return fail("unknown emitter setting \"" + key + "\"");
      }
    }
    // The name's length byte uses 255 for no name, as in the node record, so 254 is the limit.
    if (hasName && name.size() > 254) return fail("an emitter name is at most 254 bytes");
    std::vector<u8>& r = node.kindRecord;
    r.clear();
    if (hasName) {
      r.push_back(u8(name.size()));
      r.insert(r.end(), name.begin(), name.end());
    } else {
      r.push_back(255);
    }
    r.insert(r.end(), {0, 0, 0});
    putU32(r, 0);
    putU32(r, 0);
    putFloat(r, warmUp[0]);
    putFloat(r, warmUp[1]);
    putU32(r, seed);
    putU32(r, material);
    putFloat(r, duration);
    putU32(r, flags);
    putU32(r, maxParticles);
    putU32(r, shapeId);
    for (float f : shapeFields) putFloat(r, f);
    for (const Curve& c : curves) {
      // The count is in pairs, not floats: keys {0, 1, 1, 0} give 2 and then four floats. A curve
      // without keys has count 0 followed by its start and end, so a reader must check the count
      // to know what comes next.
      putU32(r, u32(c.keys.size() / 2));
      if (c.keys.empty()) {
        putFloat(r, c.start);
        putFloat(r, c.end);
      }
      for (float f : c.keys) putFloat(r, f);
    }
    // Bits 25 and 26 of flags decide the layout of what follows. Flags 0x02000000 give mode 1,
    // which writes stretch in place of angles; modes 2 and 3 write angles and then the list of
    // meshes with its count. Settings that the mode does not use are left out of the record.
    const u32 mode = (flags >> 25) & 3;
    if (mode == 1) {
      putFloat(r, stretch[0]);
      putFloat(r, stretch[1]);
    } else {
      putFloat(r, angles[0]);
      putFloat(r, angles[1]);
    }
    if (mode >= 2) {
      putU32(r, u32(meshes.size()));
      for (u32 m : meshes) putU32(r, m);
    }
    putU32(r, u32(atlasInts[0]));
    putU32(r, u32(atlasInts[1]));
    putU32(r, frames);
    putFloat(r, fps);
    putU32(r, loopStart);
    putU32(r, repeats);
    putU32(r, u32(fields.size()));
    for (u32 f : fields) putU32(r, f);
    // Set last, so a failed statement leaves the node without a kind.
    node.typeId = 0x4001;
    return true;
  }

  bool camera(ModelNode& node) {
    if (node.typeId != ModelNode::kTransformable) return fail("a node has one kind");
    float v[6];
    if (count() >= 2 && token(1) == "perspective") {
      if (!floats(2, 4, v)) return false;
      node.typeId = ModelNode::kPerspectiveCamera;
      node.kindRecord = perspectiveCameraRecord(v[0], v[1], v[2], v[3]);
      return true;
    }
    if (count() >= 2 && token(1) == "ortho") {
      if (!floats(2, 6, v)) return false;
      node.typeId = ModelNode::kOrthoCamera;
      node.kindRecord = orthoCameraRecord(v[0], v[1], v[2], v[3], v[4], v[5]);
      return true;
    }
    return fail("a camera is \"camera perspective ...\" or \"camera ortho ...\"");
  }

  // The state block belongs to the node's place under its parent and is independent of the node's
  // kind, so it can be combined with a mesh, for example. collision fills the same block, and the
  // two exclude each other.
  bool state(ModelNode& node) {
    if (!node.state.empty()) return fail("a node has one state block");
    if (count() == 3 && token(1) == "material") {
      s32 material = 0;
      if (!parseS32(token(2), material)) return fail("state material: " + token(2));
      // This word is stored highest byte first, unlike the words that putU32 writes: state
      // material 2 gives 00 00 00 02. A material of -1 gives FF FF FF FF.
      for (int i = 3; i >= 0; --i) node.state.push_back(u8(u32(material) >> (8 * i)));
      return true;
    }
    if (count() != 2 || !parseHex(token(1), node.state)) return fail("\"state\" takes the bytes or \"material N\"");
    return true;
  }

  // Builds a collision mesh from an OBJ file straight into the node's state block. The node's kind
  // is left alone, so the same node can also show a mesh.
  bool collision(ModelNode& node) {
    if (!node.state.empty()) return fail("a node has one state block");
    if (count() < 2) return fail("\"collision\" takes an OBJ file");
    CollisionMeshOptions options;
    double material = 2;
    std::string mapFile;
    for (std::size_t i = 2; i < count(); i += 2) {
      if (i + 1 >= count()) return fail("\"" + token(i) + "\" takes a value");
      const std::string& key = token(i);
      if (key == "materials") {
        // The value is a file name, so the loop goes on before the value is parsed as a number.
        mapFile = token(i + 1);
        continue;
      }
      float v = 0;
      if (!parseFloat(token(i + 1), v)) return fail("not a number: " + token(i + 1));
      if (key == "material") {
        // The range is tested first, so the conversion to int gets a value that it can represent.
        // The last test refuses fractions: 2.5 becomes 2 and differs. The result fits the u8
        // passed to readObj.
        if (v < 0 || v > 255 || v != float(int(v))) return fail("collision material: " + token(i + 1));
        material = v;
      } else if (key == "cell") {
        options.cellSize = v;
      } else if (key == "radius") {
        options.ballRadius = v;
      } else if (key == "margin") {
        options.margin = v;
      } else {
        return fail("unknown collision setting \"" + key + "\"");
      }
    }
    std::string message;
    ObjMaterialMap materials;
    if (!mapFile.empty()) {
      std::string mapText;
      if (!m_readFile(mapFile, mapText)) return fail("cannot read " + mapFile);
      if (!parseMaterialMap(mapText, materials, message)) return fail(mapFile + ": " + message);
    }
    std::string text;
    if (!m_readFile(token(1), text)) return fail("cannot read " + token(1));
    std::vector<CollisionTriangle> triangles;
    ObjReadOptions readOptions;
    readOptions.defaultMaterial = u8(material);
    // Without a map file the reader gets a null map instead of an empty one.
    readOptions.materials = mapFile.empty() ? nullptr : &materials;
    ObjReadReport report;
    if (!readObj(text, readOptions, triangles, message, &report)) return fail(token(1) + ": " + message);
    if (m_warnings) {
      for (const std::string& note : report.warnings) m_warnings->push_back(token(1) + ": " + note);
      for (const std::string& note : report.unmappedMaterials) m_warnings->push_back(token(1) + ": " + note);
    }
    // Writes into node.state directly; a failure may leave bytes there, which does no harm because
    // the parse ends with it.
    if (!writeCollisionMesh(triangles, options, node.state, message)) return fail(token(1) + ": " + message);
    return true;
  }

  const ModelFileReader& m_readFile;
  ModelDescription& m_out;
  std::string& m_error;
  // Points into the vector passed to run, which has to outlive the parse.
  const Line* m_line = nullptr;
  // The open nodes, root first. They are owned by the description, in root or in their parents'
  // children.
  std::vector<ModelNode*> m_stack;
  std::map<std::string, u32> m_meshPositions;  // by statement
  // May be null when the caller wants no warnings.
  std::vector<std::string>* m_warnings;
};

}  // namespace

// Layout: type id, name length as a full word, name, priority, one flag byte, then the kind's own
// bytes. With an empty name and no kind bytes this is 13 bytes, the least that writeMaterial
// accepts.
std::vector<u8> rawMaterialRecord(u32 typeId, const std::string& name, u32 priority, u8 flag,
                                  const std::vector<u8>& kindBytes) {
  std::vector<u8> out;
  putU32(out, typeId);
  putU32(out, u32(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  putU32(out, priority);
  out.push_back(flag);
  putBytes(out, kindBytes);
  return out;
}

std::vector<u8> perspectiveCameraRecord(float fov, float aspect, float nearDistance, float farDistance) {
  std::vector<u8> out;
  for (float f : {fov, aspect, nearDistance, farDistance}) putFloat(out, f);
  return out;
}

std::vector<u8> orthoCameraRecord(float left, float right, float bottom, float top, float nearDistance,
                                  float farDistance) {
  std::vector<u8> out;
  for (float f : {left, right, bottom, top, nearDistance, farDistance}) putFloat(out, f);
  return out;
}

namespace {

// Writes one material. Raw ones are copied as they stand, and effect ones first get their node and
// parameter names resolved. components is shared by the materials of a model and collects what
// effects add to the component list, so it is complete once the last material is written.
bool writeMaterial(const ModelMaterial& material, const NodeIndices& indices, EffectComponents& components,
                   std::vector<u8>& out, std::string& error) {
  if (!material.isEffect) {
    const std::vector<u8>& record = material.record;
    // Type id, name length, priority, flag at the least.
    if (record.size() < 13 || (record[0] | record[1] | record[2] | record[3]) == 0) {
      error = "a material record needs a type id and the base record";
      return false;
    }
    putBytes(out, record);
    return true;
  }
  // A copy, since the resolved indices are filled in and the model is const.
  EffectMaterialDesc effect = material.effect;
  for (std::size_t i = 0; i < effect.parameters.size(); ++i) {
    EffectParameterDesc& parameter = effect.parameters[i];
    // Lists shorter than the parameters are accepted, and the absent entries count as empty, which
    // leaves the index already in the parameter as it is.
    const std::string& node = i < material.parameterNodes.size() ? material.parameterNodes[i] : std::string();
    if (!node.empty()) {
      auto found = indices.byName.find(node);
      if (found == indices.byName.end()) {
        error = "material \"" + effect.name + "\": parameter \"" + parameter.name + "\" names no node \"" + node + "\"";
        return false;
      }
      parameter.node = s32(found->second);
    }
    const std::string& other = i < material.otherParameters.size() ? material.otherParameters[i] : std::string();
    if (!other.empty()) {
      parameter.otherParameter = -1;
      for (std::size_t j = 0; j < effect.parameters.size(); ++j) {
        // The search goes on after a match, so of several parameters with the same name the last
        // is used. For node names it is the first.
        if (effect.parameters[j].name == other) parameter.otherParameter = s32(j);
      }
      if (parameter.otherParameter < 0) {
        error = "material \"" + effect.name + "\": no parameter \"" + other + "\"";
        return false;
      }
    }
  }
  std::vector<u8> record;
  if (!writeEffectMaterial(effect, components, record, error)) {
    error = "material \"" + effect.name + "\": " + error;
    return false;
  }
  putBytes(out, record);
  return true;
}

}  // namespace

bool writeModel(const ModelDescription& model, std::vector<u8>& out, std::string& error) {
  // Skinning: joint nodes, the skeleton collection and skinned meshes are
  // resolved on a copy (lib/ModelSkins.h).
  if (!model.skeletons.empty() || !model.skinnedMeshes.empty()) {
    ModelDescription resolved;
    // The recursive call ends because the resolved description has no skeletons or skinned meshes
    // left.
    if (!resolveSkins(model, resolved, error)) return false;
    return writeModel(resolved, out, error);
  }
  out.clear();
  putU32(out, model.header[0]);
  putU32(out, model.header[1]);
  for (int i = 0; i < 8; ++i) putU32(out, 0);
  for (float f : model.sphere) putFloat(out, f);
  for (float f : model.box) putFloat(out, f);

  NodeIndices indices;
  // Has to come before the materials, whose parameters look nodes up in indices. Without a root
  // the map stays empty, and a parameter that names a node fails.
  if (model.hasRoot) numberNodes(model.root, indices);

  EffectComponents effects;
  putU32(out, u32(model.materials.size()));
  for (const ModelMaterial& material : model.materials) {
    if (!writeMaterial(material, indices, effects, out, error)) return false;
  }
  // The model's own raw blocks follow those that the effects added, so blocks collected from
  // effects keep their positions.
  for (const std::vector<u8>& block : model.rawBlocks) effects.rawBlocks.push_back(block);

  const bool programs = !effects.shaderPrograms.empty();
  const bool raw = !effects.rawBlocks.empty();
  const bool meshes = !model.meshes.empty();
  // The count precedes the components, so each optional one is decided beforehand and the same
  // conditions are used again below. With two given components, shader programs and meshes but no
  // raw blocks it is 4. A new kind of component must be added in both places.
  putU32(out, u32(model.components.size() + (programs ? 1 : 0) + (raw ? 1 : 0) + (meshes ? 1 : 0)));
  for (const std::vector<u8>& component : model.components) {
    if (component.size() < 4 || (component[0] | component[1] | component[2] | component[3]) == 0) {
      error = "a component record needs a type id";
      return false;
    }
    putBytes(out, component);
  }
  if (programs) {
    putU32(out, 0xB200);
    putBytes(out, effects.shaderProgramRecord());
  }
  if (raw) {
    putU32(out, 0xB0FF);
    putBytes(out, effects.rawRecord());
  }
  // No type id is put in front here, unlike for the two records above: the collection is written
  // as meshCollectionRecord returns it.
  if (meshes) putBytes(out, meshCollectionRecord(model.meshes));

  // Two zero words take the place of the tree and of the root's state length.
  if (!model.hasRoot) {
    putU32(out, 0);
    putU32(out, 0);
    return true;
  }
  u32 position = 0;
  if (!writeSubtree(model.root, indices, position, out, error)) return false;
  // writeSubtree writes the states of children but not that of the node it is called for, so the
  // root's follows here.
  putU32(out, u32(model.root.state.size()));
  putBytes(out, model.root.state);
  return true;
}

bool parseModelText(std::string_view text, const ModelFileReader& readFile, ModelDescription& out,
                    std::string& error, std::vector<std::string>* warnings) {
  // The description starts afresh, so nothing of an earlier parse remains in it. After a failure
  // it holds what was read up to the bad line and should not be written.
  out = ModelDescription();
  std::vector<Line> lines;
  if (!tokenize(text, lines, error)) return false;
  Parser parser(readFile, out, error, warnings);
  return parser.run(lines);
}

}  // namespace RvTools
