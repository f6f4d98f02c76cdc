/*
 * Carries one request and its reply through a numbered step machine, and routes the packets of the
 * channel to the transaction they belong to. OnWork sends at steps 1 and 3 and idles at 2 and 4,
 * where the manager moves the step on once OnStartReply or OnRequestReply has read the answer.
 * Both sides share m_Starting, the slot that lets one start wait at a time, and m_Active, whose
 * references hold a transaction until OnStop or OnCancel takes it off.
 */
#include "Process/PlatformLib/GameServerTransaction.h"

#include <utility>

namespace PlatformLib {

GameServerTransaction::GameServerTransaction(GameServerTransactionManager* manager, const Rv::PureString& name)
    : Process(Rv::String(name), true), m_Manager(manager) {}

GameServerTransaction::~GameServerTransaction() = default;

GameServerConnection* GameServerTransaction::Connection() const {
  return m_Manager ? m_Manager->GetConnection() : nullptr;
}

RCOReference<WriteBuffer> GameServerTransaction::CreateSendBuffer(eGameServerTransactionCommand command, char service,
                                                                 int payload) {
  GameServerConnection* connection = Connection();
  RCOReference<WriteBuffer> buffer;
  if (connection) {
    // 18 is the command byte, two ids of 8 bytes and the service byte; the room for the service
    // byte is reserved even when service is 0 and none is written.
    buffer = connection->CreateSendBuffer(kChannel, payload + 18);
  } else {
    // Without a connection the buffer gets its own two-byte zero and channel number, so a subclass
    // can still build its request and the writes below need no null check.
    buffer = RCOReference<WriteBuffer>(new WriteBuffer());
    buffer->WriteUInt16(buffer->WritePosition(), 0);
    buffer->WriteUInt8(buffer->WritePosition(), static_cast<unsigned char>(kChannel));
  }
  int& at = buffer->WritePosition();
  buffer->WriteUInt8(at, static_cast<unsigned char>(command));
  buffer->WriteUInt64(at, m_Id1);
  buffer->WriteUInt64(at, m_Id2);
  if (service != 0) buffer->WriteUInt8(at, static_cast<unsigned char>(service));
  return buffer;
}

void GameServerTransaction::SendStartMsg() {
  GameServerConnection* connection = Connection();
  if (!connection) return;
  // Taken from the connection directly, because the transaction's own CreateSendBuffer would
  // append two ids that the server has not issued yet.
  RCOReference<WriteBuffer> buffer = connection->CreateSendBuffer(kChannel, 1);
  buffer->WriteUInt8(buffer->WritePosition(), GSTC_Start);
  m_Manager->Send(buffer);
}

void GameServerTransaction::SendFinishMsg() {
  GameServerConnection* connection = Connection();
  if (!connection || connection->GetConnectionState() != 4) return;
  m_Manager->Send(CreateSendBuffer(GSTC_Finish, 0, 0));
}

void GameServerTransaction::OnResponseReceived(ReadBuffer& reply) {
  // Drops a repeated reply: the first one moves the step to 5, so a second cannot replace a result
  // that is waiting to be processed.
  if (m_Step != 4) return;
  m_Result = reply;
  m_Step = 5;
}

bool GameServerTransaction::OnWork(double) {
  GameServerConnection* connection = Connection();
  // m_TimeInState restarts only on a process state change, not on a step change, so the limit
  // covers the steps together. Returning true still leads through OnStop, which frees the
  // manager's references.
  if (!connection || connection->GetConnectionState() != 4 || m_TimeInState > kTimeoutSeconds) {
    SetError(kErrorNotLoggedIn);
    return true;
  }
  switch (m_Step) {
    case 0:
      // Another transaction holds the slot; the step stays 0 and the next update asks again.
      if (m_Manager->HasStartingTransaction()) return false;
      m_Step = 1;
      [[fallthrough]];
    case 1:
      SendStartMsg();
      m_Manager->m_Starting = RCOReference<GameServerTransaction>(this);
      m_Manager->m_Active.add(RCOReference<GameServerTransaction>(this));
      m_Step = 2;
      return false;
    case 3:
      m_Manager->Send(CreateRequest());
      m_Step = 4;
      return false;
    case 5:
      // Step 5 is also reached after a refused start or an error result, so a subclass has to
      // check HasError before it trusts the buffer's content.
      ProcessResult(m_Result);
      return true;
    default:
      return false;
  }
}

bool GameServerTransaction::OnStop(double) {
  SendFinishMsg();
  if (m_Manager) m_Manager->FinishGameServerTransaction(this);
  return true;
}

bool GameServerTransaction::OnCancel(double dt) { return OnStop(dt); }

GameServerTransactionManager::GameServerTransactionManager(GameServerConnection* connection)
    : Process("GameServerTransactionManager", true), GameServerChannel(connection, GameServerTransaction::kChannel) {}

GameServerTransactionManager::~GameServerTransactionManager() {
  // A transaction can outlive the manager through other references. With its pointer cleared,
  // Connection() gives null and its next work step ends with error -1 instead of reaching a
  // deleted manager.
  for (s32 i = 0; i < m_Active.count(); ++i) m_Active[i]->m_Manager = nullptr;
  if (m_Starting) m_Starting->m_Manager = nullptr;
}

// Returning false keeps the manager in PS_Work, so it goes on serving until it is stopped or
// cancelled.
bool GameServerTransactionManager::OnWork(double) { return false; }

void GameServerTransactionManager::FinishGameServerTransaction(GameServerTransaction* transaction) {
  // The slot goes with the transaction whatever ended it, so that a start
  // reply lost with a connection cannot hold back every later transaction.
  if (m_Starting.Get() == transaction) m_Starting.Set(nullptr);
  for (s32 i = 0; i < m_Active.count(); ++i) {
    if (m_Active[i].Get() == transaction) {
      // This may release the last reference, so the transaction must not be used after it.
      m_Active.removeAt(i);
      return;
    }
  }
}

void GameServerTransactionManager::OnDataReceived(ReadBuffer& packet) {
  if (packet.GetRemaining() == 0) return;
  switch (packet.ReadUInt8()) {
    case GSTC_Start: OnStartReply(packet); break;
    case GSTC_Request: OnRequestReply(packet); break;
    default: break;
  }
}

void GameServerTransactionManager::OnStartReply(ReadBuffer& packet) {
  // The slot is emptied before the reply is examined, so that even a refusal lets the next
  // transaction start; the local reference keeps this one alive meanwhile.
  RCOReference<GameServerTransaction> starting = std::move(m_Starting);
  m_Starting.Set(nullptr);
  if (packet.GetRemaining() >= 16) {
    const unsigned long long id1 = packet.ReadUInt64();
    const unsigned long long id2 = packet.ReadUInt64();
    if (starting) {
      starting->m_Id1 = id1;
      starting->m_Id2 = id2;
      if (starting->m_Step == 2) starting->m_Step = 3;
    }
  } else if (starting && starting->m_Step == 2) {
    // A reply too short for two ids counts as a refused start; going to step 5 skips the request
    // and ends the transaction at its next work step.
    starting->SetError(GameServerTransaction::kErrorNotLoggedIn);
    starting->m_Step = 5;
  }
}

void GameServerTransactionManager::OnRequestReply(ReadBuffer& packet) {
  // 17 bytes are two 8-byte ids and one signed result byte; what follows them is the payload left
  // for the transaction.
  if (packet.GetRemaining() < 17) {
    SetError(-1);
    return;
  }
  const unsigned long long id1 = packet.ReadUInt64();
  const unsigned long long id2 = packet.ReadUInt64();
  const int result = packet.ReadInt8();
  for (s32 i = 0; i < m_Active.count(); ++i) {
    GameServerTransaction& t = *m_Active[i];
    if (t.m_Id1 != id1) continue;
    if (t.m_Id2 != id2) return;
    if (result == 0) {
      t.OnResponseReceived(packet);
    } else if (t.m_Step == 4) {
      t.SetError(result);
      t.m_Step = 5;
    }
    return;
  }
}

}  // namespace PlatformLib
