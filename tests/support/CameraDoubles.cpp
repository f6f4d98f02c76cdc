/*
 * Turns the calls made on the table into text entries in views, keeping just enough state
 * (attachments, node transforms, the picture-in-picture flag) to answer later ones. A test calls
 * build first, then steps time with frameAt, which runs the manager and the timers. State changes
 * even while record is false, so muting the log does not alter later answers. The two probes write
 * to a log the test gives them, and log nothing without one.
 */
#include "support/CameraDoubles.h"

#include "Logic/Timer.h"

#include "Engine/VTTypeRegistry.h"
#include "Runtime/DotMatrixServices.h"

#include "rv/MemoryInputStream.h"

#include <cstdio>

namespace rvtest {

VT_REGISTER(CameraRequestProbe, "CameraRequestProbe") {}
VT_REGISTER(CameraDMIProbe, "CameraDMIProbe") {}

CameraTable::CameraTable() { views.reserve(256); }

bool CameraTable::build(const std::vector<std::string>& classes, const std::string& lines) {
  AddObject(Rv::PureString("DotMatrix"), VTStr::Ref("DotMatrix"), VTStr::Ref("DotMatrix"), true);
  if (DotMatrixServices* display = DotMatrixServices::Find(*this)) display->SetDMD(&device);
  return parse(makeSkeleton(classes, lines));
}

CameraManager* CameraTable::manager() {
  return VTObjectPVP<CameraManager>::Resolve(GetTypeManager().GetSingleton(Rv::PureString("CameraManager")));
}

bool CameraTable::frameAt(f32 t) {
  SetTime(t);
  CameraManager* m = manager();
  // The order of the tests matters: with gameMode -1 or no manager, Process is skipped and the
  // answer is true. ProcessBallMoving and the timers below run whatever the answer was.
  const bool go = gameMode == -1 || !m || m->Process();
  if (m) m->ProcessBallMoving();
  ProcessQueue(kVTProcessTimers, 0.0f);
  return go;
}

void CameraTable::SetFixedCameraMode(const Rv::PureString& camera, bool immediately) {
  if (record) note("fixed " + toString(camera) + (immediately ? " 1" : " 0"));
}

void CameraTable::SetSingleBallCameraMode(s32 ball, const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                                          const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                                          const Rv::PureString& topCamera, bool immediately) {
  // note checks record too; leaving here saves building the text.
  if (!record) return;
  note("single " + std::to_string(ball) + " " + toString(centre) + " " + toString(bottomLimit) + " " +
       toString(topLimit) + " " + toString(bottomCamera) + " " + toString(topCamera) + (immediately ? " 1" : " 0"));
}

// --- Ball tracking, the device-tilt camera and picture-in-picture.

void CameraTable::AttachToBall(s32 ball, const Rv::PureString& node, s32 mode, f32 smoothing) {
  char s[32];
  // %g gives the shortest form, "0.5" where std::to_string would give "0.500000".
  std::snprintf(s, sizeof s, "%g", smoothing);
  note("attach " + std::to_string(ball) + " " + toString(node) + " " + std::to_string(mode) + " " + s);
  // A 17th attachment is logged but not kept. Duplicates are not merged: the same ball and node
  // attached twice take two places, and one DetachFromBall removes both.
  if (attachments.size() < 16) attachments.push_back({ball, toString(node), mode, smoothing});
}

void CameraTable::DetachFromBall(s32 ball, const Rv::PureString& node) {
  note("detach " + std::to_string(ball) + " " + toString(node));
  std::erase_if(attachments, [&](const Attachment& a) { return a.ball == ball && a.node == toString(node); });
}

void CameraTable::DetachFromAllBall(const Rv::PureString& node) {
  note("detachAll " + toString(node));
  std::erase_if(attachments, [&](const Attachment& a) { return a.node == toString(node); });
}

bool CameraTable::GetNodeLocalMatrix(const Rv::PureString& node, Rv::Matrix_float& local) {
  auto it = nodes.find(toString(node));
  // An unknown node leaves local untouched.
  if (it == nodes.end()) return false;
  local = it->second;
  return true;
}

void CameraTable::SetNodeLocalMatrix(const Rv::PureString& node, const Rv::Matrix_float& local) {
  auto it = nodes.find(toString(node));
  // Nodes are not created here: one the test has not put into nodes is ignored and leaves no log
  // entry.
  if (it == nodes.end()) return;
  it->second = local;
  note("matrix " + toString(node));
}

void CameraTable::SetSixaxisCameraMode(const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                                       const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                                       const Rv::PureString& topCamera) {
  note("sixaxis " + toString(centre) + " " + toString(bottomLimit) + " " + toString(topLimit) + " " +
       toString(bottomCamera) + " " + toString(topCamera));
}

void CameraTable::SetPipCamera(const Rv::PureString& camera) {
  pipOn = true;
  note("pip " + toString(camera));
}

std::vector<std::string> CameraTable::attachmentList() const {
  std::vector<std::string> list;
  for (const Attachment& a : attachments) {
    list.push_back(std::to_string(a.ball) + " " + a.node + " " + std::to_string(a.mode));
  }
  return list;
}

void CameraRequestProbe::Activate(bool immediately) {
  if (log) log->push_back(toString(GetName()) + ".Activate(" + (immediately ? "1" : "0") + ")");
}

void CameraDMIProbe::ProcessDMI() {
  if (log) log->push_back(toString(GetName()) + ".process");
}

bool CameraDMIProbe::Display(DotMatrix* display) {
  DotMatrixDevice* device = display ? display->GetDevice() : nullptr;
  u8* dots = device ? device->presentBuffer : nullptr;
  // The dot is logged before it is overwritten, so a second Display on an unchanged buffer logs 3.
  // A missing display, device or buffer logs "-", and the answer is still true.
  if (log) log->push_back(toString(GetName()) + ".display(" + (dots ? std::to_string(dots[0]) : "-") + ")");
  if (dots) dots[0] = 3;
  return true;
}

}  // namespace rvtest
