// Fuzzes what the game server's replies are read with: the rows of a
// scoreboard query reply (GSScoreboardQueryTransaction::ProcessResult) and
// the manager's routing of channel-84 packets. The first byte picks the
// reader; the rest is the packet after its channel byte. Rows stay within
// their reply, at most 255 are kept, and every row goes back to its pool.
#include "Process/PlatformLib/GameServerTransaction.h"
#include "Process/PlatformLib/ScoreboardTransactions.h"

#include <cstdint>
#include <cstdlib>

namespace {

PlatformLib::ReadBuffer packetOf(const uint8_t* data, size_t size) {
  PlatformLib::RCOReference<PlatformLib::WriteBuffer> bytes(new PlatformLib::WriteBuffer());
  bytes->Write(bytes->WritePosition(), static_cast<int>(size), reinterpret_cast<const char*>(data));
  return PlatformLib::ReadBuffer(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 70000) return 0;
  PlatformLib::ReadBuffer packet = packetOf(data + 1, size - 1);
  ObjectPool& pool = PooledObject<PlatformLib::GSSBQueryEntry>::GetObjectPool();
  const s32 live = pool.GetLiveCount();
  if (data[0] & 1) {
    PlatformLib::RCOReference<PlatformLib::GameServerTransactionManager> manager(
        new PlatformLib::GameServerTransactionManager(nullptr));
    manager->OnDataReceived(packet);
    if (manager->GetActiveCount() != 0 || manager->HasStartingTransaction()) std::abort();
    manager->Unregister();
  } else {
    PlatformLib::RCOReference<PlatformLib::GSScoreboardQueryTransaction> query(
        new PlatformLib::GSScoreboardQueryTransaction(nullptr, PlatformLib::SBTT_QueryTop, 1, 1, 1, 10));
    query->ProcessResult(packet);
    if (query->GetEntryCount() > 255 || pool.GetLiveCount() != live + query->GetEntryCount()) std::abort();
    for (int i = 0; i < query->GetEntryCount(); ++i) {
      const PlatformLib::GSSBQueryEntry* e = query->GetEntry(i);
      if (e->m_ExtraLength > 64 || e->m_Name.m_Length > 64) std::abort();
    }
    if (packet.GetPosition() > packet.GetLength()) std::abort();
    query->Unregister();
  }
  if (pool.GetLiveCount() != live) std::abort();
  return 0;
}
