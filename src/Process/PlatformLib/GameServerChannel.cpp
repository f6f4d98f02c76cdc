/*
 * Ties a receiver's lifetime to its entry in the connection's list: construction registers it,
 * destruction unregisters it, and Send passes packets on while a connection remains.
 */
#include "Process/PlatformLib/GameServerChannel.h"

#include "Process/PlatformLib/GameServerConnection.h"

namespace PlatformLib {

GameServerChannel::GameServerChannel(GameServerConnection* connection, char number)
    : m_Number(number), m_Connection(connection) {
  if (m_Connection) m_Connection->RegisterChannel(this);
}

GameServerChannel::~GameServerChannel() {
  if (m_Connection) m_Connection->UnregisterChannel(this);
}

void GameServerChannel::Send(RCOReference<WriteBuffer> packet) {
  if (m_Connection) m_Connection->Send(std::move(packet));
}

}  // namespace PlatformLib
