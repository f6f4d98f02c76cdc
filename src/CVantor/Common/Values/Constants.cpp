/*
 * Registers the constant sources through one shared routine; the property name is "Number" for
 * IntConst and "Const" for the others.
 */
#include "Values/Constants.h"

VT_REGISTER(ConstBOOL, "ConstBOOL") { RegisterConstant(r, "Const"); }
VT_REGISTER(ConstINT, "ConstINT") { RegisterConstant(r, "Const"); }
VT_REGISTER(ConstFLOAT, "ConstFLOAT") { RegisterConstant(r, "Const"); }
VT_REGISTER(ConstSTRING, "ConstSTRING") { RegisterConstant(r, "Const"); }
VT_REGISTER(IntConst, "IntConst") { RegisterConstant(r, "Number"); }
