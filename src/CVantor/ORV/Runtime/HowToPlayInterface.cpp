/*
 * Registers the signals that the class's Start, Page and Finish raise.
 */
#include "Runtime/HowToPlayInterface.h"

VT_REGISTER(HowToPlayInterface, "HowToPlayInterface") {
  VT_SIG(start);
  VT_SIG(page);
  VT_SIG(finish);
}
