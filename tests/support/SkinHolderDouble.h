#pragma once
// A recording skin model holder, registered as "cTestSkinModelHolder": each
// instance is numbered in creation order and notes its calls into one
// journal as "<n>:start <skin>", "<n>:load", "<n>:finished <skin>",
// "<n>:refresh <skin>".
#include "QOM_GUI/Components/GUISkinChangers.h"

#include <string>
#include <vector>

namespace rvtest {

class SkinHolderDouble : public cGUISkinModelHolder {
  GUI_CLASS(SkinHolderDouble, cGUISkinModelHolder)

 public:
  SkinHolderDouble();
  void OnStartLoad(s32 skin, Rv::LoadRepository&, Rv::FileSystem*) override;
  void OnLoad(Rv::LoadRepository&, Rv::FileSystem*) override;
  void OnLoadFinished(s32 skin) override;
  void OnRefreshSkin(s32 skin) override;

  static std::vector<std::string>& journal();
  static void reset();

 private:
  void note(const std::string& call);
  int m_Number;
};

}  // namespace rvtest
