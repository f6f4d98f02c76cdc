/*
 * Registers the four concrete testers through the one RegisterTester of their template base, which
 * gives them the same properties, slots and signals.
 */
#include "Values/VariableTester.h"

VT_REGISTER(VariableTesterINT_INT, "VariableTesterINT_INT") { RegisterTester(r); }
VT_REGISTER(VariableTesterINT_VOID, "VariableTesterINT_VOID") { RegisterTester(r); }
VT_REGISTER(VariableTesterFLOAT_INT, "VariableTesterFLOAT_INT") { RegisterTester(r); }
VT_REGISTER(VariableTesterFLOAT_VOID, "VariableTesterFLOAT_VOID") { RegisterTester(r); }
