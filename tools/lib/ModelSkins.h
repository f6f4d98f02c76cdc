#pragma once
// Skinned models in the model writer's text form (ModelWriter.h): the
// skeleton collection, joint nodes and skinned meshes.
//
//   skeleton NAME        (top level) a skeleton of the model's skeleton
//                        collection (0xB100), in the order declared
//   joint SKELETON [bind m0 ... m15]
//                        (in a node) the node is a joint node (0x1030) of
//                        the skeleton. Joint indices follow the tree order
//                        of the skeleton's joint nodes (parents first); a
//                        joint's parent is the nearest enclosing joint node
//                        of the same skeleton, and only the first (joint 0,
//                        the root) may have none. The node's matrix
//                        (matrix, translate, rotate, scale) is the joint's
//                        local matrix. bind gives the inverse bind matrix;
//                        by default it is the inverse of the joint's rest
//                        pose within the skeleton (the local matrices up to
//                        the root), so that at rest the skin sits where the
//                        node above the root joint puts it. A joint node
//                        takes no look-at.
//   skinnedmesh FILE weights FILE skeleton NAME [material NAME]
//        [reference JOINT] [platform N] [half] [streams2] [fullelements]
//        [reversed]
//                        (in a node) the node is a mesh node showing a
//                        skinned mesh (0xC052) built from an OBJ file, its
//                        surfaces by usemtl as the mesh statement makes
//                        them (ModelMeshes.h), drawn with the skeleton.
//                        The weights file has one line per `v` line of the
//                        OBJ file, in order: one to four pairs JOINT WEIGHT
//                        (JOINT a joint node's name or a joint index;
//                        weights not negative, scaled to sum 1; '#' starts
//                        a comment). reference: the joint whose skinning
//                        matrix places the bounding sphere (default joint
//                        0); platform, half, streams2 (normals and texture
//                        coordinates in a stream of their own),
//                        fullelements as for meshes; reversed: joint
//                        indices of type 0x53023 (byte 3 pairs with the
//                        first weight).
//
// Joint names, parents and weights are resolved when the model is written,
// so a skinned mesh may come before the joints it names.
#include "lib/SkinnedMeshWriter.h"
#include "rv/Types.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace RvTools {

struct ModelDescription;
struct ModelNode;

struct SkinnedMeshDesc {
  std::string file;
  u32 meshPosition = 0;  // its entry in ModelDescription::meshes
  u32 skeleton = 0;      // position among the declared skeletons
  std::string referenceJoint;  // empty: joint 0
  SkinnedMeshOptions options;
  // Joints and weights are filled in when the model is written.
  std::vector<SkinnedSurface> surfaces;
  // Per surface, per vertex: the OBJ position it was made from.
  std::vector<std::vector<u32>> sourcePositions;
  // Per OBJ position: the (joint, weight) pairs of the weights file.
  std::vector<std::vector<std::pair<std::string, float>>> weights;
};

using SkinFileReader = std::function<bool(const std::string& name, std::string& bytes)>;

// The statements (tokens from the statement's word on). False with a
// message.
bool parseSkeletonStatement(const std::vector<std::string>& tokens, ModelDescription& model, std::string& error);
bool parseJointStatement(const std::vector<std::string>& tokens, const ModelDescription& model, ModelNode& node,
                         std::string& error);
bool parseSkinnedMeshStatement(const std::vector<std::string>& tokens, const SkinFileReader& readFile,
                               ModelDescription& model, ModelNode& node, std::string& error,
                               std::vector<std::string>* warnings);

// A description without skins: the joint nodes' records, the skeleton
// collection among the components and the skinned meshes' records in
// their places of `meshes`. False with a message for a skeleton with two
// root joints or more than 77 joints (the game refuses those), a look-at on
// a joint node, a joint or reference name the skeleton lacks, and what the
// skinned-mesh writer refuses.
bool resolveSkins(const ModelDescription& model, ModelDescription& resolved, std::string& error);

}  // namespace RvTools
