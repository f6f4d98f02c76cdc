#pragma once
// Rv::GlFunctions: the OpenGL ES 2.0 entry points that the rendering layer
// calls, as one table of function pointers. Every OpenGL call of the
// graphics context and of the code that draws on it goes through the
// context's table, which is the system's own functions (glFunctions())
// unless the context was made with another table, e.g. one that counts the
// calls and passes them on.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "rv/PureString.h"

namespace Rv {

// The core entry points: X(field, OpenGL name).
#define RV_GL_CORE_FUNCTIONS(X)                               \
  X(attachShader, glAttachShader)                             \
  X(activeTexture, glActiveTexture)                           \
  X(bindBuffer, glBindBuffer)                                 \
  X(bindAttribLocation, glBindAttribLocation)                 \
  X(bindFramebuffer, glBindFramebuffer)                       \
  X(bindRenderbuffer, glBindRenderbuffer)                     \
  X(bindTexture, glBindTexture)                               \
  X(blendFunc, glBlendFunc)                                   \
  X(bufferData, glBufferData)                                 \
  X(bufferSubData, glBufferSubData)                           \
  X(checkFramebufferStatus, glCheckFramebufferStatus)         \
  X(clear, glClear)                                           \
  X(clearColor, glClearColor)                                 \
  X(compileShader, glCompileShader)                           \
  X(compressedTexImage2D, glCompressedTexImage2D)             \
  X(createProgram, glCreateProgram)                           \
  X(createShader, glCreateShader)                             \
  X(cullFace, glCullFace)                                     \
  X(deleteBuffers, glDeleteBuffers)                           \
  X(deleteFramebuffers, glDeleteFramebuffers)                 \
  X(deleteProgram, glDeleteProgram)                           \
  X(deleteRenderbuffers, glDeleteRenderbuffers)               \
  X(deleteShader, glDeleteShader)                             \
  X(deleteTextures, glDeleteTextures)                         \
  X(depthFunc, glDepthFunc)                                   \
  X(depthMask, glDepthMask)                                   \
  X(disable, glDisable)                                       \
  X(disableVertexAttribArray, glDisableVertexAttribArray)     \
  X(drawArrays, glDrawArrays)                                 \
  X(enable, glEnable)                                         \
  X(drawElements, glDrawElements)                             \
  X(enableVertexAttribArray, glEnableVertexAttribArray)       \
  X(framebufferRenderbuffer, glFramebufferRenderbuffer)       \
  X(framebufferTexture2D, glFramebufferTexture2D)             \
  X(genBuffers, glGenBuffers)                                 \
  X(genFramebuffers, glGenFramebuffers)                       \
  X(genRenderbuffers, glGenRenderbuffers)                     \
  X(genTextures, glGenTextures)                               \
  X(getAttribLocation, glGetAttribLocation)                   \
  X(getBooleanv, glGetBooleanv)                               \
  X(getError, glGetError)                                     \
  X(getIntegerv, glGetIntegerv)                               \
  X(getProgramInfoLog, glGetProgramInfoLog)                   \
  X(getProgramiv, glGetProgramiv)                             \
  X(getShaderInfoLog, glGetShaderInfoLog)                     \
  X(getShaderiv, glGetShaderiv)                               \
  X(getString, glGetString)                                   \
  X(getUniformLocation, glGetUniformLocation)                 \
  X(linkProgram, glLinkProgram)                               \
  X(pixelStorei, glPixelStorei)                               \
  X(renderbufferStorage, glRenderbufferStorage)               \
  X(scissor, glScissor)                                       \
  X(shaderSource, glShaderSource)                             \
  X(texImage2D, glTexImage2D)                                 \
  X(texParameterf, glTexParameterf)                           \
  X(texParameteri, glTexParameteri)                           \
  X(uniform1f, glUniform1f)                                   \
  X(uniform1fv, glUniform1fv)                                 \
  X(uniform1i, glUniform1i)                                   \
  X(uniform2fv, glUniform2fv)                                 \
  X(uniform3f, glUniform3f)                                   \
  X(uniform3fv, glUniform3fv)                                 \
  X(uniform4fv, glUniform4fv)                                 \
  X(uniformMatrix4fv, glUniformMatrix4fv)                     \
  X(useProgram, glUseProgram)                                 \
  X(vertexAttribPointer, glVertexAttribPointer)               \
  X(viewport, glViewport)

// Extension entry points: X(field, OpenGL name, pointer type). They are
// looked up when the table is first used; an entry is null when the system
// has no such function (the extension string tells whether it may be
// called).
#define RV_GL_EXTENSION_FUNCTIONS(X)                                              \
  X(discardFramebufferEXT, glDiscardFramebufferEXT, PFNGLDISCARDFRAMEBUFFEREXTPROC) \
  X(mapBufferOES, glMapBufferOES, PFNGLMAPBUFFEROESPROC)                            \
  X(unmapBufferOES, glUnmapBufferOES, PFNGLUNMAPBUFFEROESPROC)

struct GlFunctions {
#define RV_GL_CORE_FIELD(field, name) decltype(&::name) field;
#define RV_GL_EXTENSION_FIELD(field, name, type) type field;
  RV_GL_CORE_FUNCTIONS(RV_GL_CORE_FIELD)
  RV_GL_EXTENSION_FUNCTIONS(RV_GL_EXTENSION_FIELD)
#undef RV_GL_CORE_FIELD
#undef RV_GL_EXTENSION_FIELD
};

// The system's functions.
const GlFunctions& glFunctions();

// Whether an extension list (as glGetString(GL_EXTENSIONS) gives it) holds
// the token: the list is split at single spaces and each piece compared by
// length and bytes, so a longer name that begins with the token does not
// count. A null list holds nothing.
bool hasGlExtension(const char* list, const PureString& token);

}  // namespace Rv
