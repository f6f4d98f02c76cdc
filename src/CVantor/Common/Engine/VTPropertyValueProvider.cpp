/*
 * Builds the texts of property values, through the engine's allocation when an engine is given,
 * otherwise as an owned copy in the handle.
 */
#include "Engine/VTPropertyValueProvider.h"

#include "Engine/VTEngine.h"

VTPropertyValueProviderBase::~VTPropertyValueProviderBase() = default;

VTStr VTPropertyValueProviderBase::MakeText(VTEngine* engine, const Rv::PureString& text) {
  if (engine) return engine->Allocate(text);
  VTStr owned;
  owned.Set(text);
  return owned;
}

VTStr VTPropertyValueProviderBase::MakeQuoted(VTEngine* engine, const Rv::PureString& text) {
  // Two extra units hold the quotes: ab takes 4, an empty text 2. Quotes inside the text are
  // copied unescaped.
  const u32 n = text.length() > 0 ? static_cast<u32>(text.length()) : 0;
  VTStr quoted;
  if (engine) {
    quoted = engine->Allocate(nullptr, n + 2);
  } else {
    quoted.Set(nullptr, n + 2);
  }
  // Both kinds of text are this function's own until it returns.
  char* bytes = const_cast<char*>(quoted.GetText());
  bytes[0] = '"';
  for (u32 i = 0; i < n; ++i) bytes[i + 1] = text[static_cast<s32>(i)];
  bytes[n + 1] = '"';
  return quoted;
}
