// The render camera's aspect and orientation rules, one table per camera
// kind, the world matrix copied, and a camera of another kind refused.
#include "QOM_GUI/Components/QOMRenderCamera.h"

#include "GUI/GUILog.h"

#include "rv/Matrix.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

float verticalFov(const Rv::Fp::PerspectiveFrustum& f) { return 2.0f * std::atan(std::tan(f.fov() * 0.5f) / f.aspect()); }

TEST(RenderCamera, PerspectiveKeepsTheFieldOfViewTheRulesName) {
  struct Case {
    bool newSettings;
    s32 orientation;
    float aspect;  // of the display
    // Selects which angle must survive the change of aspect. On a 16:9 display, keeping the
    // horizontal one leaves fov at 1.0, while keeping the vertical one widens it to about 1.26. In
    // the last case the display has the source's own aspect, so both angles stay and either check
    // would pass.
    bool keepsHorizontal;
  };
  // The source: 1 radian across, 4:3.
  const std::vector<Case> cases = {
      {false, 0, 16.0f / 9.0f, true},  {false, 2, 16.0f / 9.0f, true},  {false, 1, 9.0f / 16.0f, false},
      {false, 3, 16.0f / 9.0f, false}, {true, 0, 1.0f, true},            {true, 1, 16.0f / 9.0f, false},
      {true, 0, 4.0f / 3.0f, false},
  };
  for (const Case& c : cases) {
    Rv::Fp::PerspectiveCamera source;
    source.frustum().set(1.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    Rv::Matrix_float place;
    place.setTranslation(Rv::Tuple3_float(1.0f, 2.0f, 3.0f));
    source.setMatrix(place);
    cQOMRenderCamera render;
    Rv::Fp::Camera* camera = render.Setup(source, c.newSettings, c.orientation, c.aspect);
    const std::string what = "new " + std::to_string(c.newSettings) + " orientation " + std::to_string(c.orientation) +
                             " aspect " + std::to_string(c.aspect);
    // The result must be the render camera's own member and not the source. This is an ASSERT
    // because the cast below relies on the perspective kind.
    ASSERT_EQ(camera, &render.GetPerspectiveCamera()) << what;
    const auto& result = static_cast<const Rv::Fp::PerspectiveFrustum&>(camera->frustum());
    EXPECT_NEAR(result.aspect(), c.aspect, 1e-5f) << what;
    if (c.keepsHorizontal) {
      EXPECT_NEAR(result.fov(), 1.0f, 1e-5f) << what;
    } else {
      EXPECT_NEAR(verticalFov(result), verticalFov(source.frustum()), 1e-5f) << what;
    }
    // The translation sits in the fourth column, so these two read back the x and z of the
    // source's place.
    EXPECT_FLOAT_EQ(camera->getWorldMatrix().get(0, 3), 1.0f) << what;
    EXPECT_FLOAT_EQ(camera->getWorldMatrix().get(2, 3), 3.0f) << what;
  }
}

TEST(RenderCamera, OrthographicKeepsTheExtentTheRulesName) {
  struct Case {
    bool newSettings;
    s32 orientation;
    bool keepsHorizontal;
  };
  // Without the new settings the choice is the reverse of the perspective table: orientations 0
  // and 2 keep the vertical extent, and 1 keeps the horizontal one.
  const std::vector<Case> cases = {{false, 0, false}, {false, 2, false}, {false, 1, true},
                                   {true, 0, true},   {true, 3, false}};
  const float aspect = 2.0f;
  for (const Case& c : cases) {
    Rv::Fp::OrthoCamera source;
    Rv::Fp::OrthoFrustum frustum;
    // The source is 8 wide and 6 high. At aspect 2, keeping the width gives a top of 4 / 2 = 2,
    // and keeping the height gives a right edge of 3 * 2 = 6.
    frustum.set(-4.0f, 4.0f, -3.0f, 3.0f, 1.0f, 10.0f);
    source.set(frustum);
    cQOMRenderCamera render;
    Rv::Fp::Camera* camera = render.Setup(source, c.newSettings, c.orientation, aspect);
    ASSERT_EQ(camera, &render.GetOrthoCamera());
    const Rv::Fp::OrthoFrustum& result = render.GetOrthoCamera().orthoFrustum();
    const std::string what = "new " + std::to_string(c.newSettings) + " orientation " + std::to_string(c.orientation);
    if (c.keepsHorizontal) {
      EXPECT_FLOAT_EQ(result.left(), -4.0f) << what;
      EXPECT_FLOAT_EQ(result.right(), 4.0f) << what;
      EXPECT_FLOAT_EQ(result.top(), 2.0f) << what;
    } else {
      EXPECT_FLOAT_EQ(result.top(), 3.0f) << what;
      EXPECT_FLOAT_EQ(result.bottom(), -3.0f) << what;
      EXPECT_FLOAT_EQ(result.right(), 6.0f) << what;
    }
  }
}

TEST(RenderCamera, AnotherKindIsRefusedForADefaultOrthographicCamera) {
  rvtest::LogCapture log(GUI::log_gui);
  Rv::Fp::StereoMarginPerspectiveCamera stereo;
  // Made outside the loop, so the same render camera refuses the same source three times and a
  // message per frame would be noticed.
  cQOMRenderCamera render;
  for (int frame = 0; frame < 3; ++frame) {
    Rv::Fp::Camera* camera = render.Setup(stereo, false, 0, 2.0f);
    ASSERT_EQ(camera, &render.GetOrthoCamera());
    EXPECT_FLOAT_EQ(render.GetOrthoCamera().orthoFrustum().right(), 2.0f);
    EXPECT_FLOAT_EQ(render.GetOrthoCamera().orthoFrustum().top(), 1.0f);
  }
  // Once, not every frame.
  EXPECT_EQ(log.messages.size(), 1u);
}

}  // namespace
