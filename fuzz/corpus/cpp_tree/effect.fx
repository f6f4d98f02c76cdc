#version 100
#ifdef RV_GLSL /* gl */
precision mediump float;
#else
  #ifndef RV_D3D11
float4 c;
  #endif // d3d
#endif
#if defined(RV_PS3) && X
#ifdef RV_OPENGL_ES
vec4 a = "/* s */";
#elif Y
b;
#endif
#endif
#define A 1
#line 10 "x.fx"
/* multi
line */ #pragma p
