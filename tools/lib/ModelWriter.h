#pragma once
// Writes model files (read by Rv::Fp::Model, see rv/Model.h) from a
// description, and reads the readable text form that tools/modelpack
// converts.
//
// Text form, one statement per line, '#' to the end of a line a comment;
// names and texts with spaces in double quotes (\" and \\ inside); numbers
// decimal or 0x-hexadecimal integers and decimal floats; HEX is a run of
// hexadecimal digit pairs ("-" for none):
//   header 0x004D5652 0          the two header words (default as shown)
//   sphere cx cy cz r            bounding sphere (default 0 0 0 -1)
//   box cx cy cz hx hy hz        box, centre and half extents (default empty)
//   material NAME effect FILE [priority N] [flag N]
//                                an effect material (0x5048) from an effect
//                                text file, with its parameters on the
//                                "param" lines that follow:
//   param NAME texture FILE      a texture file (relative to the model's
//                                folder when the game loads it)
//   param NAME float|float2|float3|float4|matrix3x4|matrix4x4 V...
//   param NAME flag 0|1
//   param NAME nodeZAxis|nodePosition|lightColor NODE
//   param NAME lightColorScaled NODE OTHER   (OTHER: a parameter's name)
//   material NAME raw TYPE [priority N] [flag N] [data HEX]
//                                any material record: the base record
//                                (name, priority, flag) and the kind's bytes
//   component TYPE HEX           a component record as it is
//   rawblock HEX                 a block of the raw collection (0xB0FF),
//                                after those of the effect materials
//   node [NAME] {                the root node (one), its statements and
//     ...                        children up to the closing brace alone on
//   }                            its line; a node without a name has none
// Inside a node:
//   node [NAME] { ... }          a child
//   camera perspective FOV ASPECT NEAR FAR    the node is a perspective
//   camera ortho LEFT RIGHT BOTTOM TOP NEAR FAR   or orthographic camera
//   matrix m0 ... m15            the local matrix, 16 numbers in file order
//                                (row vectors: row 3 is the translation)
//   translate x y z              sets the translation
//   rotate ax ay az              sets the 3x3 part to the rotation about x,
//                                then y, then z (degrees)
//   scale sx sy sz               scales the axis rows
//   hidden | passmask N | userflags N | usertext TEXT | userdata HEX
//   lookat NAME                  a look-at constraint aiming at a node
//   state HEX                    the node's application-state bytes
//   state material N             ... a big-endian s32 physics material
//   collision FILE [material N] [materials MAP] [cell S] [radius R] [margin M]
//                                ... a collision mesh built from an OBJ file
//                                (relative to the description's folder), its
//                                usemtl names mapped to physics materials as
//                                meshpack does (ObjReader.h; MAP a material
//                                map file, names it lacks take N)
//   mesh FILE [settings]         the node is a mesh node showing a render
//                                mesh built from an OBJ file (see
//                                ModelMeshes.h for the settings); the same
//                                file with the same settings gives one
//                                mesh shared by its nodes
//   light directional R G B I    the node is a directional light of that
//                                colour and intensity, its Z axis pointing
//                                towards the light
//   forcefield constant X Y Z    the node is a force field: a constant
//   forcefield exponential S D   acceleration, a pull of strength S falling
//   forcefield quadratic V       off by e^(-D r), or the inert kind
//   sprite MATERIAL W H          the node is a 3D sprite (material index)
//   rectangle W H                the node is a rectangle marker (a GUI
//                                model's text, hit or clip area): W along
//                                the local x axis, H along y, both positive
//   emitter SETTINGS...          the node is a particle emitter; settings,
//                                in any order: name TEXT, material N,
//                                seed N, duration D, flags N, max N,
//                                warmup TIME STEP, shape omni|plane|disk|
//                                cylinder|sphere and its 2, 4, 4, 5 or 4
//                                numbers, curve I START END, keys I T V
//                                T V..., angles MIN MAX, stretch BASE
//                                SPEED, atlas COLUMNS ROWS FRAMES FPS
//                                LOOPSTART REPEATS, meshes N..., fields N...
//                                (force fields by transformable position)
//   generalmesh FILE [material NAME] [morph FILE WEIGHT]... [skin FILE SKELETON]
//                                general meshes: the node is a mesh node
//                                showing a general mesh built from an OBJ
//                                file, with morph targets from OBJ files of
//                                the same faces and skin influences from a
//                                side file (see GeneralMeshWriter.h)
// Skinned models (lib/ModelSkins.h has the details):
//   skeleton NAME                (top level) a skeleton, in collection order
//   joint SKELETON [bind m0..m15]   (in a node) the node is a joint of the
//                                skeleton, its matrix the joint's local one
//   skinnedmesh FILE weights FILE skeleton NAME [settings]
//                                (in a node) a skinned mesh from an OBJ file
//                                and per-position joint weights
#include "lib/CollisionMeshWriter.h"
#include "lib/EffectMaterialWriter.h"
#include "lib/ModelSkins.h"
#include "rv/Types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace RvTools {

struct ModelNode {
  static constexpr u32 kTransformable = 0x1001;
  static constexpr u32 kOrthoCamera = 0x1201;
  static constexpr u32 kPerspectiveCamera = 0x1202;
  static constexpr u32 kMesh = 0x1002;
  static constexpr u32 kRectangle = 0x1009;

  u32 typeId = kTransformable;
  std::string name;
  bool nullName = true;
  bool hidden = false;
  u32 passMask = 0;
  u32 userFlags = 0;
  std::string userText;
  bool hasUserText = false;
  std::vector<u8> userData;
  // File order: rows of the row-vector form, row 3 the translation.
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Look-at targets by node name (the first node of that name in file
  // order).
  std::vector<std::string> lookAts;
  // The kind's record after the transformable part (cameras: their
  // floats).
  std::vector<u8> kindRecord;
  std::vector<u8> state;  // application-state block
  std::vector<ModelNode> children;

  // Joint nodes (lib/ModelSkins.h): the skeleton's position (-1: not a
  // joint) and the inverse bind matrix when the description gives one.
  static constexpr u32 kJoint = 0x1030;
  s32 jointSkeleton = -1;
  bool hasInverseBind = false;
  float inverseBind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// One entry of the materials section: a record as it is, or an effect
// material written with the model (its node parameters name nodes).
struct ModelMaterial {
  std::vector<u8> record;  // with its type id; empty for an effect material
  bool isEffect = false;
  EffectMaterialDesc effect;
  // Per parameter of the effect: the node a node kind refers to, and the
  // parameter that kind 12 scales by ("" for none).
  std::vector<std::string> parameterNodes;
  std::vector<std::string> otherParameters;
};

struct ModelDescription {
  u32 header[2] = {0x004D5652, 0};
  float sphere[4] = {0, 0, 0, -1};
  float box[6] = {0, 0, 0, -1, -1, -1};
  std::vector<ModelMaterial> materials;
  // Whole component records, each beginning with its type id.
  std::vector<std::vector<u8>> components;
  // Blocks of the raw collection (0xB0FF) besides the effect materials'
  // (which come first); the shader-program collection (0xB200) and the raw
  // collection follow the components above when they have entries.
  std::vector<std::vector<u8>> rawBlocks;
  // Mesh records (each beginning with its type id) of the mesh collection
  // (0xB001), written after the components above when there are any; mesh
  // nodes refer to them by position.
  std::vector<std::vector<u8>> meshes;
  bool hasRoot = false;
  ModelNode root;

  // Skinning (lib/ModelSkins.h): the skeletons' names in collection order
  // and the skinned meshes, whose records (empty entries of `meshes`) are
  // built when the model is written.
  std::vector<std::string> skeletons;
  std::vector<SkinnedMeshDesc> skinnedMeshes;
};

// A material record of the base layout: type id, name (u32 length and
// bytes), priority, flag, then the kind's bytes.
std::vector<u8> rawMaterialRecord(u32 typeId, const std::string& name, u32 priority, u8 flag,
                                  const std::vector<u8>& kindBytes);
// The bytes of a camera node's kind record.
std::vector<u8> perspectiveCameraRecord(float fov, float aspect, float nearDistance, float farDistance);
std::vector<u8> orthoCameraRecord(float left, float right, float bottom, float top, float nearDistance,
                                  float farDistance);

// The file's bytes. False with a message for what the reader would refuse:
// a name longer than 254 bytes, a look-at or parameter naming no node, a
// material record shorter than the base record or of type 0, a component of
// type 0, what the effect-material writer refuses.
bool writeModel(const ModelDescription& model, std::vector<u8>& out, std::string& error);

// Reads a file named in a description (relative to the description's
// folder): true with its bytes.
using ModelFileReader = std::function<bool(const std::string& name, std::string& bytes)>;

// Parses the text form; collision meshes are built with the collision-mesh
// writer from the OBJ files the reader supplies. False with a message
// naming the line. What the OBJ reader notes (statements skipped, material
// names without a number) goes to `warnings` when given.
bool parseModelText(std::string_view text, const ModelFileReader& readFile, ModelDescription& out,
                    std::string& error, std::vector<std::string>* warnings = nullptr);

}  // namespace RvTools
