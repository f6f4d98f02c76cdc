#pragma once
// VTMatrixPVP: a 4x4 float matrix (Rv::Matrix_float, 16 floats in storage
// order, column-major).
//
//   definition, signature  "Matrix"
//   default        set by the registration (usually the identity)
//   invalid value  a quiet NaN (bits 0x7FC00000) in element 0, 0.0 in the
//                  other fifteen
//   text form      "{" four groups separated by ", " "}", group g (one
//                  column) "{" elements 4g to 4g + 3 separated by ", " "}",
//                  each element with six decimals; never "None".
//                  Parsing splits the text with VTTokenizer, "{" and "}"
//                  separating tokens wherever they stand, skips the braces
//                  and ",", and stores the number of each other token in
//                  the next element from 0; elements without a number keep
//                  the identity's value, numbers past the sixteenth are
//                  ignored. The text form thus reads back to its matrix
//   stream form    none (the invalid value)
//   saved form     the 16 elements as 4 raw bytes each (never swapped),
//                  each written only when its 4 bytes fit; loaded as 0.0
//                  when fewer than 4 bytes are left
//   comparison     the first element that differs: 1 when a's is greater,
//                  -1 when smaller; a pair with a NaN counts as equal
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTokenizer.h"

#include "rv/Matrix.h"
#include "rv/Types.h"

class VTMatrixPVP : public VTPropertyValueProvider<Rv::Matrix_float> {
 public:
  VT_PVP_OPERATIONS(Rv::Matrix_float)
  VTMatrixPVP();

  VTStr GetDefinition(int) override { return VTStr::Ref("Matrix"); }
  VTStr GetSignature() override { return VTStr::Ref("Matrix"); }
  VTStr ToString(VTEngine* engine, const Rv::Matrix_float& value) override;
  Rv::Matrix_float ParseValue(VTEngine* engine, const Rv::PureString& text) override;
  void SaveValue(DataBufferIOHandler& out, const Rv::Matrix_float& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, Rv::Matrix_float& value, u32 version) override;
  s32 Compare(const Rv::Matrix_float& a, const Rv::Matrix_float& b) override;

 private:
  // Scratch of the latest parse.
  VTTokenizer m_tokenizer;
};
