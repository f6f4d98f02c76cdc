/*
 * Holds the installed services pointer; while it is null, a default instance with empty answers
 * stands in.
 */
#include "QOM_GUI/Components/TableMenuServices.h"

namespace {
cTableMenuServices gNoServices;
cTableMenuServices* gServices = nullptr;
}  // namespace

cTableMenuServices& TableMenuServices() { return gServices ? *gServices : gNoServices; }

void SetTableMenuServices(cTableMenuServices* services) { gServices = services; }
