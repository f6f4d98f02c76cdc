#pragma once
// GameServerChannel: a receiver of one channel number of the game-server
// connection. It registers with the connection when made and leaves it when
// destroyed; the connection hands it every packet whose first payload byte
// is its number, read position after that byte.
//
//   class Scores : public PlatformLib::GameServerChannel {
//    public:
//     explicit Scores(GameServerConnection* c) : GameServerChannel(c, 84) {}
//     void OnDataReceived(PlatformLib::ReadBuffer& packet) override { ... }
//   };
#include "Process/PlatformLib/ReadBuffer.h"
#include "Process/PlatformLib/WriteBuffer.h"

namespace PlatformLib {

class GameServerConnection;

class GameServerChannel {
 public:
  GameServerChannel(GameServerConnection* connection, char number);
  virtual ~GameServerChannel();
  GameServerChannel(const GameServerChannel&) = delete;
  GameServerChannel& operator=(const GameServerChannel&) = delete;

  virtual void OnDataReceived(ReadBuffer& packet) = 0;

  // Through the connection (nothing without one).
  void Send(RCOReference<WriteBuffer> packet);

  char GetNumber() const { return m_Number; }
  GameServerConnection* GetConnection() const { return m_Connection; }
  // The connection went first: this channel no longer has one.
  void DetachConnection() { m_Connection = nullptr; }

 protected:
  char m_Number;
  GameServerConnection* m_Connection;
};

}  // namespace PlatformLib
