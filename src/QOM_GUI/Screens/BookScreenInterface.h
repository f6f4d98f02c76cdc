#pragma once
// What the callers of a book ask of the handler of the "BookScreen" or
// "TableGuide" screen: the menu screens' book options, the help screen and
// the pause menu's rule sheet fill the book before they navigate to it, and
// go there only when it has at least one page. The book screen implements
// it; callers find it on the handler of the screen of that name.
#include "rv/PureString.h"

class StringTable;

class cBookScreenInterface {
 public:
  virtual ~cBookScreenInterface() = default;
  // Builds the book from the string table's pages under keyPrefix (pictures
  // from imageFolder, none when it is empty); the title key also becomes the
  // screen's title. Called while the screen is not shown.
  virtual void SetInfo(const Rv::PureString& imageFolder, const Rv::PureString& keyPrefix, StringTable* strings,
                       const Rv::PureString& titleKey, int hAlign, int vAlign) = 0;
  // Pages of the book built by the last SetInfo.
  virtual int GetPageCount() const = 0;
};
