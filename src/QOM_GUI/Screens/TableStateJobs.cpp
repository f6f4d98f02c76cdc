/*
 * Writes the running game's state into a memory buffer and reads it back, as two jobs that can
 * share one reference-counted buffer. Saving tries again with a larger buffer while the state
 * overflows it, and loading restarts the table when the state is refused. The buffer's length
 * links the two: a length of zero tells the loading side that there is nothing to restore.
 */
#include "QOM_GUI/Screens/TableStateJobs.h"

#include "Engine/DataBufferIOHandler.h"
#include "GUI/GUILog.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/VTTable.h"
#include "TableFlow/GameFlowObject_Table.h"

using Rv::PureString;

SaveTableJob::SaveTableJob() : Job(PureString("SaveTable"), Job::Delegate(), 0) {}
SaveTableJob::~SaveTableJob() = default;

void SaveTableJob::OnRun() {
  m_Buffer.Set(new PlatformLib::DataBuffer(0));
  VTTable* table = QOMGui::playedTable(0);
  if (!table || !table->GetHost() || !table->IsGameRunning()) {
    m_Succeeded = true;
    return;
  }
  // The sizes run 512 KiB, 1 MiB, 2 MiB and so on up to 64 MiB, eight tries at most, and each try
  // writes the state from its beginning.
  for (int size = kInitialSize; size <= kMaxSize; size *= 2) {
    m_Buffer->Resize(size);
    m_Buffer->SetLength(0);
    DataBufferIOHandler out(reinterpret_cast<unsigned char*>(m_Buffer->GetData()), size);
    const bool stored = table->GetStoredState(out, false);
    if (stored && !out.HasOverflowed()) {
      m_Buffer->SetLength(int(out.GetPosition()));
      m_Succeeded = true;
      return;
    }
    // Anything but a state too large for the buffer fails at once.
    if (!out.HasOverflowed()) break;
  }
  m_Buffer->Clear();
  GUI::log_gui.write(Rv::logError, "the table's game state could not be saved (larger than %n bytes, or refused)",
                     kMaxSize);
}

LoadTableJob::LoadTableJob(const PlatformLib::RCOReference<PlatformLib::DataBuffer>& buffer)
    : Job(PureString("LoadTable"), Job::Delegate(), 0), m_Buffer(buffer) {}
LoadTableJob::~LoadTableJob() = default;

void LoadTableJob::OnRun() {
  TableFlow::GameFlowObject_Table* flow = TableFlow::GameFlowObject_Table::m_Instance;
  VTTable* table = QOMGui::playedTable(0);
  if (!table || !m_Buffer.Get() || m_Buffer->GetLength() <= 0) return;
  DataBufferIOHandler in(reinterpret_cast<unsigned char*>(m_Buffer->GetData()), m_Buffer->GetLength());
  m_Succeeded = table->SetStoredState(in, false);
  if (m_Succeeded) return;
  GUI::log_gui.write(Rv::logError, "the saved game state was refused; the table starts again");
  flow->Restart();
  m_Restarted = true;
}
