#pragma once
// TextureManager: the other players' pictures as textures. A pane asks for
// a player's picture at a size and gets one shared texture object at once
// (empty until a picture is put in); one AvatarTextureProcess per player
// and size fetches it in the background and holds the texture while it is
// listed. Each time the main menu is set up, the textures no pane holds
// any more are freed.
//
//   Rv::SharedPointer<TextureObject> t = TextureManager::Get()->GetAvatarIconTexture(id, 1);
//   ...
//   TextureManager::Get()->ClearNonUsedAvatarTextures();
//
// The platform fetch (cAppleAvatarTextureProcess) looks the player up with
// the game service and writes nothing into the texture: the local service
// has no pictures. A player the service never returns leaves the fetch
// waiting, its texture process in PS_Start and its texture listed.
//
// The manager is also the menus' avatar textures (cQOMAvatarTextures):
// upload and removal do nothing. Main thread only.
#include "GUI/GUIRVTexture.h"
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/Service.h"
#include "Process/PlatformLib/Singleton.h"
#include "QOM_GUI/Components/QOMAvatarTextures.h"

#include "rv/DynamicArray.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cAppleAvatarTextureProcess : public PlatformLib::Process {
 public:
  cAppleAvatarTextureProcess(PlatformLib::OnlineID id, Rv::SharedPointer<TextureObject> texture);
  ~cAppleAvatarTextureProcess() override;
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;
  // Lets go of the texture and of a question still open.
  void Drop();

  PlatformLib::OnlineID m_PlayerID;
  int m_Step = 0;  // 0 not asked, 1 asked, 4 answered
  Rv::SharedPointer<TextureObject> m_Texture;

 private:
  unsigned long long m_Ticket = 0;
};

class AvatarTextureProcess : public PlatformLib::Process {
 public:
  AvatarTextureProcess(PlatformLib::OnlineID id, int size);
  ~AvatarTextureProcess() override;

  // Ends the process: the texture goes, the fetch is cancelled.
  void Destroy();
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

  Rv::SharedPointer<TextureObject> m_Texture;
  PlatformLib::OnlineID m_PlayerID;
  bool m_Done = false;
  u8 m_StartState = 0;
  int m_Size = 0;
  PlatformLib::RCOReference<PlatformLib::Process> m_Platform;
};

class TextureManager : public PlatformLib::Service, public cQOMAvatarTextures {
 public:
  static TextureManager* Get() { return PlatformLib::Singleton<TextureManager>::Get(); }
  // Ends the instance (the program's end and tests); Get makes a new one.
  static void Destroy();

  TextureManager();
  ~TextureManager() override;

  Rv::SharedPointer<TextureObject> GetAvatarIconTexture(const PlatformLib::OnlineID& id, int size);
  void ClearNonUsedAvatarTextures();
  void OnUpload(Rv::GraphicsContext&) override {}
  void OnRemoveFrom(Rv::GraphicsContext&) override {}

  bool OnWork(double dt) override;
  bool OnStop(double dt) override;

  Rv::DynamicArray<PlatformLib::RCOReference<AvatarTextureProcess>> m_AvatarProcesses;

 private:
  void DestroyAll();
};
