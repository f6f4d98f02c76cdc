/*
 * Builds the scoreboard requests and parses the query reply. Each CreateRequest writes a byte 1,
 * the task type and then the fields of that task in a fixed order. Only the query takes anything
 * from its result: ProcessResult turns the reply into rows that the transaction owns until it is
 * destroyed.
 */
#include "Process/PlatformLib/ScoreboardTransactions.h"

#include "Process/PlatformLib/GameServerLog.h"

#include <cstring>

namespace PlatformLib {

bool GSSBQueryEntry::Read(ReadBuffer& in) {
  // 18 is the smallest row: rank 4, user 4, name length 1, score 8 and extra length 1, with an
  // empty name and no extra data.
  if (in.GetRemaining() < 18) return false;
  m_Rank = in.ReadUInt32();
  m_UserId = in.ReadUInt32();
  m_Name.Set(in.ReadRvString1L());
  // The name took a varying number of bytes, so room for the score (8) and the extra length (1) is
  // checked again.
  if (in.GetRemaining() < 9) return false;
  m_Score = in.ReadUInt64();
  const int length = in.ReadUInt8();
  const int kept = length < 64 ? length : 64;
  if (in.GetRemaining() < kept) return false;
  m_ExtraLength = static_cast<unsigned char>(in.Read(kept, m_Extra));
  // The rest of the extra data, as far as the reply holds it.
  const int skipped = length - kept;
  const int available = in.GetRemaining();
  // With a length of 100, 64 bytes are kept and 36 are to be skipped; if just 20 remain, the
  // position moves by 20 to the end and the row still counts as read.
  in.SetPosition(in.GetPosition() + (skipped < available ? skipped : available));
  return true;
}

GSScoreboardQueryTransaction::GSScoreboardQueryTransaction(GameServerTransactionManager* manager,
                                                           eScoreboardTaskType type, int board, int user, int start,
                                                           int count)
    : GameServerTransaction(manager, "GSScoreboardQueryTransaction"),
      m_Type(type),
      m_Board(board),
      m_User(user),
      m_Start(start),
      m_Count(count) {}

GSScoreboardQueryTransaction::~GSScoreboardQueryTransaction() {
  for (int i = 0; i < m_EntryCount; ++i) delete m_Entries[i];
}

RCOReference<WriteBuffer> GSScoreboardQueryTransaction::CreateRequest() {
  // 14 is 1 + 1 + 4 + 4 + 4; a user query leaves out the count and fills 10.
  RCOReference<WriteBuffer> buffer = CreateSendBuffer(GSTC_Request, kScoreboardService, 14);
  int& at = buffer->WritePosition();
  buffer->WriteUInt8(at, 1);
  buffer->WriteUInt8(at, static_cast<unsigned char>(m_Type));
  buffer->WriteUInt32(at, static_cast<unsigned int>(m_Board));
  buffer->WriteUInt32(at, static_cast<unsigned int>(m_Type == SBTT_QueryTop ? m_Start : m_User));
  if (m_Type != SBTT_QueryUser) buffer->WriteUInt32(at, static_cast<unsigned int>(m_Count));
  return buffer;
}

void GSScoreboardQueryTransaction::ProcessResult(ReadBuffer& result) {
  if (result.GetRemaining() == 0) return;
  const int rows = result.ReadUInt8();
  // The count byte is at most 255, which m_Entries can hold; a row that fails is deleted at once
  // and takes no slot, so the stored rows have no gaps.
  for (int i = 0; i < rows && m_EntryCount < kMaxEntries; ++i) {
    GSSBQueryEntry* entry = new GSSBQueryEntry();
    if (entry->Read(result)) {
      m_Entries[m_EntryCount++] = entry;
    } else {
      delete entry;
    }
  }
}

GSSetScoreTransaction::GSSetScoreTransaction(GameServerTransactionManager* manager, int board, int user,
                                             unsigned long long score, RCOReference<WriteBuffer> extra)
    : GameServerTransaction(manager, "GSSetScoreTransaction"), m_Board(board), m_User(user), m_Score(score) {
  if (extra && extra->GetData()) {
    const int length = extra->GetLength();
    m_ExtraLength = length < kMaxExtra ? length : kMaxExtra;
    if (m_ExtraLength > 0) std::memcpy(m_Extra, extra->GetData(), static_cast<std::size_t>(m_ExtraLength));
  }
}

RCOReference<WriteBuffer> GSSetScoreTransaction::CreateRequest() {
  // 83 is 19 bytes of fixed fields (1 + 1 + 4 + 4 + 8 + 1) plus at most 64 of extra data.
  RCOReference<WriteBuffer> buffer = CreateSendBuffer(GSTC_Request, kScoreboardService, 83);
  int& at = buffer->WritePosition();
  buffer->WriteUInt8(at, 1);
  buffer->WriteUInt8(at, SBTT_SetScore);
  buffer->WriteUInt32(at, static_cast<unsigned int>(m_Board));
  buffer->WriteUInt32(at, static_cast<unsigned int>(m_User));
  buffer->WriteUInt64(at, m_Score);
  buffer->WriteUInt8(at, static_cast<unsigned char>(m_ExtraLength));
  buffer->Write(at, m_ExtraLength, m_Extra);
  return buffer;
}

void GSSetScoreTransaction::ProcessResult(ReadBuffer&) {}

GSUpdateFriendsTransaction::GSUpdateFriendsTransaction(GameServerTransactionManager* manager, int user,
                                                       const Rv::DynamicArray<Rv::String>& friends)
    : GameServerTransaction(manager, "GSUpdateFriends"), m_User(user), m_Friends(friends) {}

RCOReference<WriteBuffer> GSUpdateFriendsTransaction::CreateRequest() {
  int count = m_Friends.count();
  if (count > kMaxFriends) {
    log_game_server.write(Rv::logWarning, "friends list of %n names: the first %n are sent", count, kMaxFriends);
    count = kMaxFriends;
  }
  RCOReference<WriteBuffer> buffer = CreateSendBuffer(GSTC_Request, kScoreboardService, 64 * count + 3);
  int& at = buffer->WritePosition();
  buffer->WriteUInt8(at, 1);
  buffer->WriteUInt8(at, SBTT_UpdateFriends);
  buffer->WriteUInt32(at, static_cast<unsigned int>(m_User));
  // The limit above keeps the count within one byte; 256 would go out as 0.
  buffer->WriteUInt8(at, static_cast<unsigned char>(count));
  for (int i = 0; i < count; ++i) buffer->WriteRvString1L(at, m_Friends[i]);
  return buffer;
}

void GSUpdateFriendsTransaction::ProcessResult(ReadBuffer&) {}

}  // namespace PlatformLib
