/*
 * Registers the six comparator classes through one shared RegisterComparator, so their "limit"
 * property, slots and signals differ only in value type.
 */
#include "Values/Comparator.h"

VT_REGISTER(TestINT, "TestINT") { RegisterComparator(r); }
VT_REGISTER(TestINT_VOID, "TestINT_VOID") { RegisterComparator(r); }
VT_REGISTER(TestFLOAT, "TestFLOAT") { RegisterComparator(r); }
VT_REGISTER(TestFLOAT_VOID, "TestFLOAT_VOID") { RegisterComparator(r); }
VT_REGISTER(TestSTR, "TestSTR") { RegisterComparator(r); }
VT_REGISTER(TestSTR_VOID, "TestSTR_VOID") { RegisterComparator(r); }
