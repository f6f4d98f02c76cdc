/*
 * Holds the shared host pointer, null until a host is installed.
 */
#include "Profile/UserProfileHost.h"

UserProfileHost* UserProfileHost::m_Instance = nullptr;
