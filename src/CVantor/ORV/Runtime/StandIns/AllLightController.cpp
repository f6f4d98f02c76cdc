/*
 * Each call creates a separate registry, so two share no priority.
 */
#include "Runtime/StandIns/AllLightController.h"

LampRegistryServices* NewLampRegistry() { return new AllLightController(); }
