#pragma once
// Transactions of the game server, on channel 84 of the connection. Each is
// a process that asks for a transaction id (start), sends one request under
// it, waits for the reply, hands the reply to its subclass and closes the
// transaction (finish):
//
//   step 0 waiting for the starting slot -> 1 start sent -> 2 waiting for
//   the ids -> 3 request sent -> 4 waiting for the reply -> 5 result
//   handled -> finish packet, PS_Finished.
//
// Only one transaction at a time waits for its start reply; the manager
// routes replies by id. Every failure is the transaction's error: -1 when
// the connection is not logged in (or after 30,000 s of work), else the
// server's result byte.
//
//   GameServerTransactionManager manager(&connection);     // channel 84
//   RCOReference<GSSetScoreTransaction> t(new GSSetScoreTransaction(&manager, 7, 300, 1000, nullptr));
//   ...updates until t->IsFinished(); t->HasError()?
#include "Process/PlatformLib/GameServerChannel.h"
#include "Process/PlatformLib/GameServerConnection.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReadBuffer.h"
#include "Process/PlatformLib/WriteBuffer.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"

namespace PlatformLib {

enum eGameServerTransactionCommand {
  GSTC_Start = 0,
  GSTC_Request = 1,
  GSTC_Finish = 2,
};

class GameServerTransactionManager;

class GameServerTransaction : public Process {
 public:
  static constexpr char kChannel = 84;
  static constexpr double kTimeoutSeconds = 30000.0;
  // The error of a transaction without a logged-in connection.
  static constexpr int kErrorNotLoggedIn = -1;

  GameServerTransaction(GameServerTransactionManager* manager, const Rv::PureString& name);
  ~GameServerTransaction() override;

  // The request, built with CreateSendBuffer(GSTC_Request, service, n).
  virtual RCOReference<WriteBuffer> CreateRequest() = 0;
  // The reply's payload, position after the result byte (empty after a
  // failure).
  virtual void ProcessResult(ReadBuffer& result) = 0;

  // A channel-84 buffer: command, id 1, id 2 and (unless 0) the service
  // byte written, room for payload more bytes.
  RCOReference<WriteBuffer> CreateSendBuffer(eGameServerTransactionCommand command, char service, int payload);
  void SendStartMsg();
  // Only while the connection is logged in.
  void SendFinishMsg();
  // Only at step 4: the reply becomes the result; step 5.
  void OnResponseReceived(ReadBuffer& reply);

  int GetStep() const { return m_Step; }
  unsigned long long GetId1() const { return m_Id1; }
  unsigned long long GetId2() const { return m_Id2; }

 protected:
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

  GameServerConnection* Connection() const;

  int m_Step = 0;
  unsigned long long m_Id1 = 0;
  unsigned long long m_Id2 = 0;
  ReadBuffer m_Result;
  GameServerTransactionManager* m_Manager;

 private:
  friend class GameServerTransactionManager;
};

// The receiver of channel 84: start replies go to the starting transaction,
// request replies to the active one with both ids.
class GameServerTransactionManager : public Process, public GameServerChannel {
 public:
  explicit GameServerTransactionManager(GameServerConnection* connection);
  ~GameServerTransactionManager() override;

  void OnDataReceived(ReadBuffer& packet) override;
  // Takes the transaction off the active list and, when it is the one
  // waiting for its start reply, frees the starting slot.
  void FinishGameServerTransaction(GameServerTransaction* transaction);

  bool HasStartingTransaction() const { return static_cast<bool>(m_Starting); }
  s32 GetActiveCount() const { return m_Active.count(); }

 protected:
  bool OnWork(double dt) override;

 private:
  friend class GameServerTransaction;
  void OnStartReply(ReadBuffer& packet);
  void OnRequestReply(ReadBuffer& packet);

  RCOReference<GameServerTransaction> m_Starting;
  Rv::DynamicArray<RCOReference<GameServerTransaction>> m_Active;
};

}  // namespace PlatformLib
