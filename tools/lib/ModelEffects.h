#pragma once
// Effect materials of model files for the model writer: the material
// statement's effect form of the text form.
//
//   material NAME effect FILE [priority N] [flag N] [texture PARAM FILE]...
//            [float PARAM V[,V...]]... [technique N]
//
// FILE is an effect text (such as data/effects/*.fx, relative to the
// description's folder) compiled into the material's techniques and
// passes; texture parameters name texture files relative to the model's
// folder; float parameters take one to four values, or 12 or 16 for
// matrices, comma separated; technique is the default technique. The
// passes' programs and state blocks and the effect text go to the model's
// shader-program and raw data collections.
#include "EffectMaterialWriter.h"
#include "rv/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace RvTools {

// The material record (with its type id) of an effect statement (tokens
// from "material" on, token 2 being "effect"), its programs, state blocks
// and text entered into the components. False with a message for an
// incomplete or unknown setting, an effect text that cannot be read or
// does not compile, or a material the writer refuses.
bool effectMaterialStatement(const std::vector<std::string>& tokens,
                             const std::function<bool(const std::string&, std::string&)>& readFile,
                             EffectComponents& components, std::vector<u8>& record, std::string& error);

}  // namespace RvTools
