/*
 * Hands out one shared texture per player and size, and decides from its reference count when it
 * can go. GetAvatarIconTexture lists an AvatarTextureProcess, whose start phase makes a platform
 * fetch sharing the same texture and waits for it to finish. After that the process stays in its
 * work phase just to keep the texture listed, until Destroy sets m_Done.
 * ClearNonUsedAvatarTextures relies on the fetch having dropped its own reference by then.
 */
#include "Process/TextureManager.h"

#include "Process/GameCenter.h"
#include "Process/OnlineLog.h"

#include "rv/StdString.h"

#include <string>
#include <vector>

cAppleAvatarTextureProcess::cAppleAvatarTextureProcess(PlatformLib::OnlineID id,
                                                       Rv::SharedPointer<TextureObject> texture)
    : Process(Rv::String("cAppleAvatarTextureProcess"), true), m_PlayerID(id), m_Texture(texture) {}

cAppleAvatarTextureProcess::~cAppleAvatarTextureProcess() { Drop(); }

// Can be called repeatedly: ticket and texture are cleared, so a second call has nothing to
// cancel. An open request must be cancelled before the object dies, because its callback captures
// this.
void cAppleAvatarTextureProcess::Drop() {
  if (m_Ticket) GameCenter::service().cancel(m_Ticket);
  m_Ticket = 0;
  m_Texture = Rv::SharedPointer<TextureObject>();
}

bool cAppleAvatarTextureProcess::OnWork(double) {
  if (m_Step == 0) {
    m_Step = 1;
    const Rv::String identifier = PlatformLib::IdentifierFromOnlineID(m_PlayerID);
    const std::vector<std::string> identifiers{Rv::toStdString(identifier)};
    m_Ticket = GameCenter::service().loadPlayers(
        identifiers, [this](const Rv::Platform::GameServiceError&, const std::vector<Rv::Platform::GameServicePlayer>& players) {
          m_Ticket = 0;
          // An empty answer leaves m_Step at 1, so OnWork goes on returning false unless an error
          // is set.
          if (!players.empty()) m_Step = 4;
        });
    return false;
  }
  if (m_Step < 4) return HasError();
  // Found. There is no picture to put into the texture here; the texture
  // is let go so that only its panes and its texture process hold it.
  Drop();
  return true;
}

bool cAppleAvatarTextureProcess::OnCancel(double) {
  Drop();
  return true;
}

AvatarTextureProcess::AvatarTextureProcess(PlatformLib::OnlineID id, int size)
    : Process(Rv::String("AvatarTextureProcess"), true),
      m_Texture(new TextureObject()),
      m_PlayerID(id),
      m_Size(size) {}

AvatarTextureProcess::~AvatarTextureProcess() = default;

void AvatarTextureProcess::Destroy() {
  m_Done = true;
  m_Texture = Rv::SharedPointer<TextureObject>();
  // The downcast holds because OnStart stores nothing but a cAppleAvatarTextureProcess in
  // m_Platform.
  if (auto* fetch = static_cast<cAppleAvatarTextureProcess*>(m_Platform.Get())) {
    // Drop comes before Cancel so that the fetch's request and texture reference go at once,
    // whatever state it is in.
    fetch->Drop();
    if (fetch->GetState() != PlatformLib::PS_Finished) fetch->Cancel();
  }
  m_Platform = PlatformLib::RCOReference<PlatformLib::Process>();
  if (GetState() != PlatformLib::PS_Finished) Cancel();
}

bool AvatarTextureProcess::OnStart(double) {
  if (m_StartState == 0) {
    m_Platform = PlatformLib::RCOReference<PlatformLib::Process>(new cAppleAvatarTextureProcess(m_PlayerID, m_Texture));
    m_StartState = 1;
    return false;
  }
  return m_Platform && m_Platform->GetState() == PlatformLib::PS_Finished;
}

bool AvatarTextureProcess::OnWork(double) { return m_Done; }

TextureManager::TextureManager() : Service(Rv::String("TextureManager"), true) {}

TextureManager::~TextureManager() {
  if (cQOMAvatarTextures::Get() == this) cQOMAvatarTextures::Set(nullptr);
}

void TextureManager::Destroy() {
  TextureManager* manager = PlatformLib::Singleton<TextureManager>::Take();
  if (!manager) return;
  if (cQOMAvatarTextures::Get() == manager) cQOMAvatarTextures::Set(nullptr);
  // This empties the list, so an OnStop that follows has nothing left to destroy.
  manager->DestroyAll();
  manager->Shutdown();
  manager->Shutdown_AtExit();
}

Rv::SharedPointer<TextureObject> TextureManager::GetAvatarIconTexture(const PlatformLib::OnlineID& id, int size) {
  for (s32 i = 0; i < m_AvatarProcesses.count(); ++i) {
    AvatarTextureProcess* p = m_AvatarProcesses[i].Get();
    if (p->m_PlayerID == id && p->m_Size == size) return p->m_Texture;
  }
  AvatarTextureProcess* p = new AvatarTextureProcess(id, size);
  m_AvatarProcesses.add(PlatformLib::RCOReference<AvatarTextureProcess>(p));
  return p->m_Texture;
}

void TextureManager::ClearNonUsedAvatarTextures() {
  s32 i = 0;
  while (i < m_AvatarProcesses.count()) {
    AvatarTextureProcess* p = m_AvatarProcesses[i].Get();
    const PlatformLib::eProcessState state = p->GetState();
    // One reference is the process's own. With the fetch done and two panes holding the picture
    // the count is 3 and the entry stays; once both let go it is 1.
    const bool unheld = p->m_Texture && p->m_Texture->referenceCount() == 1;
    if ((state == PlatformLib::PS_Work || state == PlatformLib::PS_Finished) && unheld) {
      p->Destroy();
      // The next process takes this index.
      m_AvatarProcesses.removeAt(i);
    } else {
      ++i;
    }
  }
}

void TextureManager::DestroyAll() {
  for (s32 i = 0; i < m_AvatarProcesses.count(); ++i) m_AvatarProcesses[i]->Destroy();
  m_AvatarProcesses.removeAll();
}

bool TextureManager::OnWork(double) { return false; }

bool TextureManager::OnStop(double) {
  DestroyAll();
  return true;
}
