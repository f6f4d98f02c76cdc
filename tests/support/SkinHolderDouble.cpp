/*
 * Holds a journal and a creation counter shared by all instances, to which each override adds one
 * line under its instance's number.
 */
#include "support/SkinHolderDouble.h"

#include "GUI/RTISystem/RTIProperties.h"

namespace rvtest {

namespace {
int s_created = 0;
}

GUI_REGISTER(SkinHolderDouble, "cTestSkinModelHolder") {}

SkinHolderDouble::SkinHolderDouble() : m_Number(++s_created) {}

std::vector<std::string>& SkinHolderDouble::journal() {
  static std::vector<std::string> calls;
  return calls;
}

void SkinHolderDouble::reset() {
  // Instances still alive keep their numbers while counting starts again at 1, so reset between
  // tests, once the old holders are gone.
  journal().clear();
  s_created = 0;
}

void SkinHolderDouble::note(const std::string& call) { journal().push_back(std::to_string(m_Number) + ":" + call); }

void SkinHolderDouble::OnStartLoad(s32 skin, Rv::LoadRepository&, Rv::FileSystem*) {
  note("start " + std::to_string(skin));
}
void SkinHolderDouble::OnLoad(Rv::LoadRepository&, Rv::FileSystem*) { note("load"); }
void SkinHolderDouble::OnLoadFinished(s32 skin) { note("finished " + std::to_string(skin)); }
void SkinHolderDouble::OnRefreshSkin(s32 skin) { note("refresh " + std::to_string(skin)); }

}  // namespace rvtest
