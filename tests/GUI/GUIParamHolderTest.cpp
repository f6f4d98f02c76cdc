// The parameter holder as GUI code sees it, through its interface (over
// the tests' recording double).
#include "GUI/GUIParamHolder.h"

#include "support/GuiParamHolderDouble.h"

#include <gtest/gtest.h>

#include <memory>

TEST(GUIParamHolder, AnswersThroughTheInterfaceAndRecordsSounds) {
  auto* recording = new rvtest::GuiParamHolderDouble();
  recording->texts["TITLE"] = u"Pinball";
  std::unique_ptr<GUI::cGUIParamHolder> holder(recording);
  EXPECT_EQ(holder->GetText(Rv::PureString("TITLE")).length(), 7);
  EXPECT_EQ(holder->GetText(Rv::PureString("MISSING")).length(), 17);  // the fallback text
  EXPECT_EQ(holder->GetEmptyText().length(), 0);
  EXPECT_EQ(holder->GetInitCfgName(), Rv::PureString("preinit.cfg"));
  holder->PlaySFX(3);
  holder->PlaySFX(1);
  holder->PlayDefaultStepSFX();
  EXPECT_EQ(recording->sounds, (std::vector<s32>{3, 1}));
  EXPECT_EQ(recording->stepSounds, 1);
  holder->PreDestroy();
  EXPECT_EQ(recording->preDestroyCalls, 1);
}
