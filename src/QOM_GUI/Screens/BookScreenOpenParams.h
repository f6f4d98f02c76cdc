#pragma once
// cBookScreenOpenParams ("cBookScreenOpenParams"): what a menu option
// opens with the menu screen's "NavToBookScreen": the book screen, or with
// "TableGuide" the active table's guide, whose page keys start with
// "Prefix" (a table guide's prefix with %n replaced by the table's short
// name, upper-cased), titled by the string-table key "Title", aligned by
// "HAlign" (4) and "VAlign" (1).
//
//   EventHandlers = { Class = cParamOwnerMenuEventHandler Event = 0 Target = cMenuScreen
//                     Function = "NavToBookScreen"
//                     Param = { Class = cBookScreenOpenParams Prefix = "HELP_" Title = "HELP" } }
//
// "Prefix" and "Title" hold at most 32 bytes: a longer text is refused
// with a message, and the key keeps its value.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/EmbeddedString.h"
#include "rv/Types.h"

class cBookScreenOpenParams {
  GUI_ROOT_CLASS(cBookScreenOpenParams)

 public:
  static constexpr s32 kTextCapacity = 32;

  cBookScreenOpenParams() = default;
  virtual ~cBookScreenOpenParams() = default;

  GUI_MEMBER(bool, TableGuide, false)
  GUI_MEMBER(s8, HAlign, 4)
  GUI_MEMBER(s8, VAlign, 1)
  GUI_MEMBER(Rv::EmbeddedString<kTextCapacity>, Prefix)
  GUI_MEMBER(Rv::EmbeddedString<kTextCapacity>, Title)
};
