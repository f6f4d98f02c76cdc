#pragma once
// Writes the material records of effect materials (Rv::EffectMaterial, type
// id 0x5048) and tool-exported effect materials (Rv::MaxDxEffectMaterial,
// 0x5010) for model files, and the two model components that effect
// materials refer to: the shader-program collection (0xB200) and the raw
// data collection (0xB0FF).
//
// A model writer keeps one EffectComponents per model file, writes each
// material with it (which enters the material's shader programs, pass state
// blocks and effect text, each distinct entry once), and then writes the
// components section from it. The material list of the file is a u32 count
// followed by the records written here.
//
//   RvTools::EffectComponents components;
//   RvTools::EffectMaterialDesc lamp;
//   std::string error;
//   RvTools::effectMaterialFromText(readFile("data/effects/lamp_additive.fx"), lamp, error);
//   lamp.name = "lamp";
//   lamp.parameters = {RvTools::EffectParameterDesc::texture("diffuseMap", "lamp.rvt"),
//                      RvTools::EffectParameterDesc::floats("alpha", {1.0f})};
//   std::vector<u8> record;
//   RvTools::writeEffectMaterial(lamp, components, record, error);
//   std::vector<u8> section = components.componentsSection();
#include "rv/Types.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace RvTools {

// A parameter record of a shader program (a name and six words that belong
// to the exporting tool).
struct ShaderParameterDesc {
  std::string name;
  bool nullName = false;
  u32 words[6] = {};
};

struct ShaderProgramEntry {
  std::vector<u8> code;
  std::vector<ShaderParameterDesc> parameters;
};

class EffectComponents {
 public:
  // The index of an equal entry (same code, same parameter names and
  // words), else of a new one.
  u32 addShaderProgram(const std::vector<u8>& code, const std::vector<ShaderParameterDesc>& parameters = {});
  // The index of an identical block, else of a new one.
  u32 addRawBlock(const std::vector<u8>& bytes);

  // The components' records, each without its type id.
  std::vector<u8> shaderProgramRecord() const;
  std::vector<u8> rawRecord() const;
  // A model file's components section holding both: u32 count 2, then each
  // component's u32 type id and record.
  std::vector<u8> componentsSection() const;

  std::vector<ShaderProgramEntry> shaderPrograms;
  std::vector<std::vector<u8>> rawBlocks;
};

// Parameter kinds, as Rv::EffectMaterial numbers them.
enum EffectParameterKind : u32 {
  kEffectFloat = 0,
  kEffectFloat4 = 2,
  kEffectMatrix3x4 = 3,
  kEffectMatrix4x4 = 5,
  kEffectFlag = 7,
  kEffectTexture = 8,
  kEffectNodeZAxis = 9,
  kEffectLightColor = 10,
  kEffectNodePosition = 11,
  kEffectLightColorScaled = 12,
  kEffectFloat2 = 13,
  kEffectFloat3 = 14,
};

// The kind of a name: "float", "float2", "float3", "float4", "matrix3x4",
// "matrix4x4", "flag", "texture", "nodeZAxis", "lightColor",
// "nodePosition", "lightColorScaled"; false for any other name.
bool effectParameterKind(std::string_view name, u32& kind);

struct EffectParameterDesc {
  std::string name;
  u32 type = kEffectFloat;
  // Whether the record carries the value (the top bit of the kind word).
  bool present = true;
  std::vector<float> values;  // numeric kinds, as many as the kind stores
  std::string textureFile;    // kind 8, relative to the model's folder
  s32 node = -1;              // kinds 9 to 12: a scene node index
  s32 otherParameter = -1;    // kind 12

  // Kind by value count: 1 float, 2 float2, 3 float3, 4 float4, 12
  // matrix3x4, 16 matrix4x4.
  static EffectParameterDesc floats(std::string name, std::vector<float> values);
  static EffectParameterDesc texture(std::string name, std::string file);
  static EffectParameterDesc flag(std::string name, bool present);
  static EffectParameterDesc nodeKind(std::string name, u32 kind, s32 node, s32 otherParameter = -1);
};

struct EffectStateDesc {
  u32 id = 0;
  u32 value = 0;
};

struct EffectPassDesc {
  std::string name;
  // The pass's entries of the shader-program collection.
  std::vector<u8> vertexCode;
  std::vector<u8> pixelCode;
  std::vector<ShaderParameterDesc> vertexParameters;
  std::vector<ShaderParameterDesc> pixelParameters;
  // Its state block in the raw data collection.
  std::vector<EffectStateDesc> fileStates;
};

struct EffectTechniqueDesc {
  std::string name;
  bool unnamed = false;  // a placeholder: no table, flags or passes stored
  u32 flags = 0;         // bit 0 restore pass, bit 1 transparent
  // Entries 1 to 15 are stored; entry 0 is the technique's own index.
  u8 table[16] = {};
  std::vector<EffectPassDesc> passes;
};

struct EffectSamplerDesc {
  std::string name;
  std::vector<EffectStateDesc> states;
};

struct EffectMaterialDesc {
  std::string name;
  bool nullName = false;
  u32 renderPriority = 0;
  u8 materialFlag = 0;
  std::vector<EffectSamplerDesc> samplers;
  std::vector<EffectTechniqueDesc> techniques;
  u32 defaultTechnique = 0;
  std::vector<EffectParameterDesc> parameters;
  // The effect text, entered into the raw data collection; none when
  // hasSource is false.
  std::string effectText;
  bool hasSource = true;
};

// Techniques and passes as the effect text declares them: names, each
// pass's vertex and fragment code (its GLSL sections, as the material cuts
// them) and its render states as the pass's state block; every technique's
// table maps to itself. The text is kept as the source. Parameters are the
// caller's. False with the compiler's message when the text does not
// compile.
bool effectMaterialFromText(std::string_view text, EffectMaterialDesc& out, std::string& error);

// Appends the material record (u32 type id 0x5048, the base record, the
// kind's record) to out and enters the passes' programs and state blocks
// and the effect text into the components. Unless unchecked, false with a
// message for what the game refuses: more than 128 parameters or more than
// 8 texture parameters, more than 256 techniques, no technique, a default
// technique or table entry outside the techniques, a kind 12 parameter
// naming no parameter, a value count other than the kind's, a name beyond
// 254 bytes. Unchecked writes what it is given (for tests of the reader).
bool writeEffectMaterial(const EffectMaterialDesc& material, EffectComponents& components, std::vector<u8>& out,
                         std::string& error, bool unchecked = false);

// The tool-exported kind (0x5010): the effect text carries its passes as
// "//RVPASS: " comment lines.
struct ToolExportedParameterDesc {
  std::string name;
  u8 type = 0;
  std::vector<u32> words;   // the stored words of kinds 0, 1, 2, 9 to 11, 13, 14
  bool flag = false;        // kind 7
  std::string textureFile;  // kind 8
};

struct ToolExportedTechniqueDesc {
  std::string name;
  u32 value = 0;
  u8 table[16] = {};
};

struct ToolExportedMaterialDesc {
  std::string name;
  bool nullName = false;
  u32 renderPriority = 0;
  u8 materialFlag = 0;
  std::string effectText;
  std::vector<ToolExportedTechniqueDesc> techniques;
  u32 defaultTechnique = 0;
  std::vector<ToolExportedParameterDesc> parameters;
};

// Appends the record (u32 type id 0x5010, base record, kind's record).
// Unless unchecked, false with a message for a word count other than the
// kind's or a name beyond 255 bytes.
bool writeToolExportedMaterial(const ToolExportedMaterialDesc& material, std::vector<u8>& out, std::string& error,
                               bool unchecked = false);

}  // namespace RvTools
