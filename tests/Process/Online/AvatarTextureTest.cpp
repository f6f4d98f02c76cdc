// Avatar textures: one shared texture and one process per player and size,
// freed when no pane holds them, kept while the service has not found the
// player, and all gone when the manager stops.
#include "NetTestSupport.h"

#include "Process/TextureManager.h"

namespace nettest {
namespace {

class AvatarTextureTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    write("player.cfg", "authenticated 1\nid 4321\nalias Ann\n");
    service().open(folder);
    online.initRanking();
    ASSERT_TRUE(stepUntil([] { return net.IsUserOnline(); }));
    manager = TextureManager::Get();
  }
  void TearDown() override {
    TextureManager::Destroy();
    NetFixture::TearDown();
  }
  s32 listed() const { return manager->m_AvatarProcesses.count(); }
  // Every listed process has found its player and holds its texture.
  bool allWorking() const {
    for (s32 i = 0; i < listed(); ++i) {
      if (manager->m_AvatarProcesses[i]->GetState() != PlatformLib::PS_Work) return false;
    }
    return true;
  }

  TextureManager* manager = nullptr;
};

TEST_F(AvatarTextureTest, SharedPerPlayerAndSizeAndFreedWhenUnheld) {
  Rv::SharedPointer<TextureObject> a = manager->GetAvatarIconTexture(11, 1);
  Rv::SharedPointer<TextureObject> b = manager->GetAvatarIconTexture(11, 1);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(listed(), 1);
  Rv::SharedPointer<TextureObject> big = manager->GetAvatarIconTexture(11, 2);
  EXPECT_NE(big.get(), a.get());
  EXPECT_EQ(listed(), 2);
  manager->GetAvatarIconTexture(12, 1);
  manager->GetAvatarIconTexture(13, 1);
  ASSERT_TRUE(stepUntil([&] { return allWorking(); }));
  EXPECT_TRUE(a->m_Texture == nullptr) << "nothing is written into the texture";

  // 12 and 13 are unheld neighbours: both go in one call; the held ones stay.
  manager->ClearNonUsedAvatarTextures();
  ASSERT_EQ(listed(), 2);
  EXPECT_EQ(manager->m_AvatarProcesses[0]->m_Texture.get(), a.get());
  EXPECT_EQ(manager->m_AvatarProcesses[1]->m_Texture.get(), big.get());
  a = b = Rv::SharedPointer<TextureObject>();
  manager->ClearNonUsedAvatarTextures();
  ASSERT_EQ(listed(), 1);
  EXPECT_EQ(manager->m_AvatarProcesses[0]->m_PlayerID, 11);
  EXPECT_EQ(manager->m_AvatarProcesses[0]->m_Size, 2);
  // A later request makes a fresh one.
  EXPECT_NE(manager->GetAvatarIconTexture(11, 1).get(), nullptr);
  EXPECT_EQ(listed(), 2);
}

TEST_F(AvatarTextureTest, APlayerNeverFoundStaysListed) {
  service().setNeverAnswer(Rv::Platform::GameServiceCall::Players, true);
  manager->GetAvatarIconTexture(21, 1);
  steps(20);
  ASSERT_EQ(listed(), 1);
  EXPECT_EQ(manager->m_AvatarProcesses[0]->GetState(), PlatformLib::PS_Start);
  manager->ClearNonUsedAvatarTextures();
  EXPECT_EQ(listed(), 1);
}

TEST_F(AvatarTextureTest, StoppingTheManagerDestroysAllAndItRestartsEmpty) {
  Rv::SharedPointer<TextureObject> held = manager->GetAvatarIconTexture(31, 1);
  manager->GetAvatarIconTexture(32, 1);
  ASSERT_TRUE(stepUntil([&] { return allWorking(); }));
  PlatformLib::RCOReference<AvatarTextureProcess> first = manager->m_AvatarProcesses[0];
  manager->Stop();
  ASSERT_TRUE(stepUntil([&] { return listed() == 0 && manager->GetState() == PlatformLib::PS_Work; }));
  EXPECT_TRUE(first->m_Done);
  EXPECT_EQ(first->m_Texture.get(), nullptr) << "the process let go of its texture";
  EXPECT_EQ(held->referenceCount(), 1) << "only the pane holds it now";
  EXPECT_NE(manager->GetAvatarIconTexture(31, 1).get(), held.get());
  EXPECT_EQ(listed(), 1);
}

}  // namespace
}  // namespace nettest
