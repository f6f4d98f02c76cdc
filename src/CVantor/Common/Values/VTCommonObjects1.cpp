// The value objects, with the table timer and the stopwatch of the logic
// objects at their head, in the order in which they register with the
// engine (VTTypeInitializer runs the registrations in this order at every
// engine construction). The classes register themselves in their own files
// (VT_REGISTER, VT_REGISTER_FAMILY) and are named here only: Timer and
// Stopper live in the logic library above this one, and the type
// initializer places whichever of these classes a program links. A class
// goes by its C++ name (Point2String registers as "Point2Str",
// VTStringBase as "StringBase", VTString as "String"), a family member by
// its registered name.
#include "Engine/VTRegistration.h"

VT_REGISTRATION_ORDER_BY_NAME(CommonObjects1,
                              "Timer", "Stopper",
                              "StateHolder", "StateGetter",
                              "VOID2BOOL", "BOOL2VOID", "FLOAT2INT",
                              "Cast_VOID_BOOL", "Cast_VOID_INT", "Cast_VOID_FLOAT", "Cast_VOID_STRING",
                              "Cast_BOOL_VOID", "Cast_INT_VOID", "Cast_FLOAT_VOID", "Cast_STRING_VOID",
                              "Cast_FLOAT_INT", "Cast_INT_FLOAT", "Cast_INT_STRING", "Cast_FLOAT_STRING",
                              "Point2String",
                              "ConstBOOL", "ConstINT", "ConstFLOAT", "ConstSTRING", "IntConst",
                              "NumberBase", "NumberBaseINT", "NumberBaseFLOAT",
                              "SinusBox", "Interpolator", "InterpolatorNG",
                              "TestINT", "TestINT_VOID", "TestFLOAT", "TestFLOAT_VOID", "TestSTR", "TestSTR_VOID",
                              "CounterFilterBase", "CounterFilterVOID", "CounterFilterBOOL", "CounterFilterINT",
                              "CounterFilterFLOAT", "CounterFilterSTRING",
                              "VTStringBase", "VTString",
                              "IntNumber", "FloatNumber", "IntRangedNumber", "FloatRangedNumber",
                              "VariableTesterINT_INT", "VariableTesterINT_VOID", "VariableTesterFLOAT_INT",
                              "VariableTesterFLOAT_VOID");
