/*
 * Hands out the installed online services, falling back to a default instance whose answers are
 * all negative.
 */
#include "QOM_GUI/Components/QOMMenuServices.h"

namespace {

cQOMMenuServices gDefaults;
cQOMMenuServices* gServices = nullptr;

}  // namespace

cQOMMenuServices& QOMMenuServices() { return gServices ? *gServices : gDefaults; }

void SetQOMMenuServices(cQOMMenuServices* services) { gServices = services; }
