#pragma once
// The log channel of the selection objects ("selection"): an object whose
// table leaves it without what it works on says so once, when the table is
// built.
#include "rv/Log.h"

extern Rv::Log log_selection;
