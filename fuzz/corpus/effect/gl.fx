uniform sampler2D diffuseMap;
sampler s = sampler_state { MinFilter = Linear; AddressU = Clamp; Texture = <t>; };
// RVBEGIN vs
void vs() {}
// RVEND
technique t <string a = "x";> {
 pass p {
  VertexShader = compile glsl vs();
  PixelShader = NULL;
  RvBlend = add; RvAlphaRef = 0.25;
  BlendFunc = int2(SrcAlpha,One);
  DepthFunc = LEqual;
  AlphaFunc = float2(Greater, 0.5);
 }
}
