/*
 * Sets up the platform and edition switches and picks their outputs when a table starts. The base
 * looks its signal up once by the table's platform name, and the templated switches raise that
 * stored index on getPlatform. The last switch keeps copies of signal handles instead, so
 * registration must have filled the signals before its Initialize copies them.
 */
#include "Runtime/VersionChecker.h"

#include "Ball/TableServicesInterface.h"

// The platform and edition switches register in this order (the operator
// menu's focus switch stands among its own classes).
VT_REGISTRATION_ORDER_BY_NAME(VersionCheckers, "VersionCheckerBase", "VersionCheckerNG", "VersionCheckerNG_BOOL",
                              "VersionCheckerNG_INT", "VersionCheckerNG_FLOAT", "VersionCheckerNG_STRING",
                              "VersionChceker_OnlyForBrovask");

VT_REGISTER(VersionCheckerBase, "VersionCheckerBase") {}

void VersionCheckerBase::Initialize() {
  TableServices* table = TableServices::Of(GetEngine());
  // With no table the index is -1, which no registered output carries, so TriggerSignal finds
  // nothing to raise.
  m_selectedSignal = table ? FindSignal(table->GetPlatformName()) : -1;
}

void VersionCheckerBase::TriggerSignal(s32, const void*) {}

// VersionCheckerNG ... VersionCheckerNG_STRING.
template class VersionChecker<VTVoid>;
template class VersionChecker<bool>;
template class VersionChecker<s64>;
template class VersionChecker<f32>;
template class VersionChecker<VTUcs2>;

VT_REGISTER(VersionChceker_OnlyForBrovask, "VersionChceker_OnlyForBrovask") {
  r.Slot("getPlatform", &Self::SlotHandlergetPlatform);
  r.Slot("getVersion", &Self::SlotHandlergetVersion);
  VT_SIG(platform_OSX);
  VT_SIG(platform_XBOX360);
  VT_SIG(platform_PS3);
  VT_SIG(platform_PSP2);
  VT_SIG(platform_3DS);
  VT_SIG(platform_Tegra);
  VT_SIG(platform_IPad);
  VT_SIG(Platform_Iphone);
  VT_SIG(platform_Win);
  VT_SIG(platform_Win8);
  VT_SIG(platform_Steam);
  VT_SIG(platform_WiiU);
  VT_SIG(version_qb);
  VT_SIG(version_orv2);
  VT_SIG(version_tobrik);
}

void VersionChceker_OnlyForBrovask::Initialize() {
  TableServices* table = TableServices::Of(GetEngine());
  // The null test must come first, as the device kind is read through table. Any nonzero kind
  // selects the phone output, 0 the tablet one.
  m_platform = !table ? VTSignal<VTVoid>() : table->GetApplePlatform() != 0 ? Platform_Iphone : platform_IPad;
  m_version = version_tobrik;
}

void VersionChceker_OnlyForBrovask::SlotHandlergetPlatform() {
  Raise(m_platform);
}

void VersionChceker_OnlyForBrovask::SlotHandlergetVersion() {
  Raise(m_version);
}
