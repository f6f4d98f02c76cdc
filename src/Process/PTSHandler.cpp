/*
 * Applies data packages and keeps the one in use up to date. Init sets the server address and then
 * tries the shipped package and the cached one; afterwards Update starts checks by the process
 * uptime and hands a finished one to FinishCheck. Each source ends in CreateFromFS, which decides
 * on the version, and CreateData, which fills the texts, previews and settings and then triggers
 * m_Changed. The preview records belong to the handler and are deleted with each new package, so
 * pointers to them must be fetched again after that event.
 */
#include "Process/PTSHandler.h"

#include "Game/GameConfig.h"
#include "Game/GameFlow.h"
#include "Game/PlatformFunctions.h"
#include "Game/StringTable.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/OnlineLog.h"
#include "Process/OnlineSettings.h"
#include "Process/PTSDownloader.h"
#include "Process/PlatformLib/DataBuffer.h"
#include "Process/PlatformLib/ProcessManager.h"

#include "rv/Config.h"
#include "rv/ErrorHandler.h"
#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TextFileMessages.h"

#include <charconv>

PTSHandler gPTSHandler;

namespace {

// The part after the bar is a file inside the package. CreateFromFS finds these only when the
// package was added to the file system under kPackageName, whatever its path on the disk.
const Rv::PureString kPackageName("PTSData.rvp");
const Rv::PureString kVersionMember("PTSData.rvp|version.txt");
const Rv::PureString kTextMember("PTSData.rvp|PTSText");
const Rv::PureString kPreviewMember("PTSData.rvp|PreviewTables.cfg");
const Rv::PureString kConfigMember("PTSData.rvp|Config.cfg");
// Streams of the package's file system open at once.
constexpr s32 kPackageStreams = 8;

// A decimal integer, nothing else but trailing blanks; false otherwise.
bool parseDecimal(Rv::PureString text, s64& out) {
  // Trailing blanks go first, then the number must use up the text: "12" followed by a blank and a
  // carriage return gives 12, while "12a", " 12" and an empty text are refused.
  s32 n = text.length();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r')) --n;
  if (n == 0) return false;
  const char* first = text.data();
  const auto result = std::from_chars(first, first + n, out);
  return result.ec == std::errc() && result.ptr == first + n;
}

// The package's version: the first line of version.txt as a decimal
// integer, -1 when it is none; false when there is no version.txt (or it
// cannot be read).
bool readVersion(Rv::FileSystem& fs, s32& version) {
  char line[PTSHandler::kMaxVersionLine];
  s32 length = -1;
  Rv::InputStream* stream = nullptr;
  try {
    stream = fs.eopen(kVersionMember);
    if (!stream) return false;
    Rv::ThrowingReads reads(*stream);
    length = stream->read(line, PTSHandler::kMaxVersionLine);
  } catch (const Rv::LoadError&) {
    length = -1;
  }
  if (stream) fs.close(stream);
  if (length < 0) return false;
  s32 end = 0;
  while (end < length && line[end] != '\n') ++end;
  s64 value = 0;
  // 3000000000 parses but does not fit an s32, so the version becomes -1, as it does for a line
  // that is no number. The return value stays true: the file was there.
  version = parseDecimal(Rv::PureString(line, end), value) && value >= -2147483648LL && value <= 2147483647LL
                ? s32(value)
                : -1;
  return true;
}

// A value of Config.cfg that is a number: a text that is a decimal integer.
bool integerValue(const Rv::ConfigValue* value, s64& out) {
  return value && value->isString() && parseDecimal(value->string(), out);
}

// A value that is a text and not a number.
bool textValue(const Rv::ConfigValue* value) {
  s64 ignored = 0;
  return value && value->isString() && !integerValue(value, ignored);
}

void takeText(const Rv::Config& config, const char* key, Rv::String& member) {
  const Rv::ConfigValue* value = config.find(Rv::PureString(key));
  // A missing key or a number leaves the member as it was before this package.
  if (textValue(value)) member = Rv::String(value->string());
}

// A link that is posted: http:// or https:// only, else empty.
void takeLink(const Rv::Config& config, const char* key, Rv::String& member) {
  const Rv::ConfigValue* value = config.find(Rv::PureString(key));
  // A missing or numeric value keeps the earlier link, whereas a text with another beginning
  // clears it.
  if (!textValue(value)) return;
  const Rv::PureString link = value->string();
  if (link.startsWith(Rv::PureString("https://")) || link.startsWith(Rv::PureString("http://"))) {
    member = Rv::String(link);
    return;
  }
  log_online.write(Rv::logWarning, "data package: %n is not an http:// or https:// link; taken as empty", key);
  member = Rv::String();
}

template <class T>
void takeInteger(const Rv::Config& config, const char* key, s64 min, s64 max, T& member) {
  // min and max must lie within T, since the cast at the end checks nothing.
  s64 number = 0;
  if (!integerValue(config.find(Rv::PureString(key)), number)) return;
  if (number < min || number > max) {
    log_online.write(Rv::logWarning, "data package: %n %n is out of range; the earlier value is kept", key, number);
    return;
  }
  member = T(number);
}

}  // namespace

PTSHandler::PTSHandler() = default;

PTSHandler::~PTSHandler() { DeletePreviewTables(); }

void PTSHandler::Reset() {
  DeletePreviewTables();
  m_Version = -1;
  m_Source = kSourceNone;
  m_NextCheck = kNoCheck;
  m_UpdateProcess = PlatformLib::RCOReference<cUpdatePTSDataProcess>();
  m_GameHTTPLink = Rv::String();
  m_GameHTTPIcon = Rv::String();
  m_StartTipStamp = 0;
  m_StartTipCount = 0;
  m_StartTipKey = Rv::String();
  m_FacebookActor = Rv::String();
  m_GameServerIP = 0;
  m_GameServerPort = 0;
  m_Checks = 0;
}

void PTSHandler::DeletePreviewTables() {
  for (cPreviewTableInfo* preview : m_PreviewTables) delete preview;
  m_PreviewTables.removeAll();
}

void PTSHandler::Init() {
  m_StartTipStamp = 0;
  m_StartTipCount = 0;
  // The address is set before the packages are read, because a valid GameServerIP or
  // GameServerPort in their Config.cfg replaces it.
  const GameServerSetting& server = onlineSettings.gameServer();
  m_GameServerIP = server.set ? server.ip : gGameConfig.m_GameServerIP;
  m_GameServerPort = server.set ? server.port : gGameConfig.m_GameServerPort;
  CreateDefault();
  m_NextCheck = 0.0;
}

void PTSHandler::CreateDefault() {
  // The shipped package is taken whatever its version and sets the mark for the cached one. With 5
  // shipped, a cached 4 is left out and a cached 5 or 6 replaces it.
  if (LoadFromFile(kPackageName, false)) m_Source = kSourceShipped;
  TryLoadCached();
}

void PTSHandler::TryLoadCached() {
  Rv::String path;
  path.format("%n/PTSData.rvp", getLibraryPath());
  if (LoadFromFile(path, true)) m_Source = kSourceCached;
}

bool PTSHandler::LoadFromFile(const Rv::PureString& path, bool onlyIfNewer) {
  Rv::FileSystem* files = Rv::fileSystem;
  if (!files) return false;
  Rv::FileSystemEntryInformation information;
  files->getInformation(path, information);
  if (!information.exists || information.size <= 0) return false;
  // A package is never larger than a download may be.
  if (information.size > PTSDownloader::kMaxPackageSize) {
    log_online.write(Rv::logWarning, "data package %n: %n bytes is too large; not read", path, information.size);
    return false;
  }
  Rv::InputStream* stream = files->eopen(path);
  if (!stream) return false;
  const s32 size = s32(information.size);
  // Declared before fs, so the bytes are still there for as long as fs reads from them.
  PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(size));
  s32 read = 0;
  try {
    Rv::ThrowingReads reads(*stream);
    read = stream->read(buffer->GetData(), size);
  } catch (const Rv::LoadError&) {
    read = -1;
  }
  files->close(stream);
  if (read != size) {
    log_online.write(Rv::logWarning, "data package %n: short read; not taken", path);
    return false;
  }
  Rv::SimpleMemoryFileSystem fs(kPackageStreams);
  fs.addFile(kPackageName, buffer->GetData(), size);
  return CreateFromFS(fs, onlyIfNewer);
}

bool PTSHandler::CreateFromBuffer(const unsigned char* data, int size) {
  if (!data || size <= 0) return false;
  Rv::SimpleMemoryFileSystem fs(kPackageStreams);
  fs.addFile(kPackageName, data, size);
  // No version comparison is made here; FinishCheck has already compared the announced version,
  // while m_Version is set from the package's own version.txt.
  return CreateFromFS(fs, false);
}

bool PTSHandler::CreateFromFS(Rv::SimpleMemoryFileSystem& fs, bool onlyIfNewer) {
  // A member cut short ends that member's read, never the program.
  fs.setErrorHandler(&Rv::throwingErrorHandler);
  s32 version = -1;
  // The version is read before anything is changed, so a refused package leaves the texts,
  // previews and settings as they were.
  if (!readVersion(fs, version)) {
    log_online.write(Rv::logWarning, "data package refused: it has no readable version.txt");
    return false;
  }
  if (onlyIfNewer && version < m_Version) return false;
  m_Version = version;
  CreateData(fs);
  log_online.write(Rv::logInfo, "data package %n applied", version);
  return true;
}

void PTSHandler::CreateData(Rv::SimpleMemoryFileSystem& fs) {
  // The old records go even if the new list cannot be read, which leaves the list empty. The
  // texts, previews and settings are then read independently, so one that fails to load does not
  // stop the others.
  DeletePreviewTables();
  if (StringTable::sInstance) {
    try {
      StringTable::sInstance->addFile(&fs, kTextMember, true, false);
    } catch (const Rv::LoadError&) {
      log_online.write(Rv::logWarning, "data package: its texts cannot be read; skipped");
    }
  }
  LoadPreviewTables(fs);
  LoadConfig(fs);
  // Last, so that listeners find the new texts, previews and settings in place.
  m_Changed.Trigger();
}

void PTSHandler::LoadPreviewTables(Rv::SimpleMemoryFileSystem& fs) {
  cGUIDefaultConfigLoader loader;
  Rv::Config* config = nullptr;
  s32 code = 1;
  try {
    code = loader.TryLoadConfig(kPreviewMember, config, &fs);
  } catch (const Rv::LoadError&) {
    code = 1;
  }
  if (code != 0 || !config) {
    log_online.write(Rv::logWarning, "data package: PreviewTables.cfg is missing or does not parse; skipped");
    return;
  }
  cConfigSerializer serializer;
  serializer.SetFileSystem(&fs);
  try {
    serializer.Create(*config, kPreviewMember);
  } catch (const Rv::LoadError&) {
    log_online.write(Rv::logWarning, "data package: a file named by PreviewTables.cfg cannot be read");
  }
  // After a throw, the objects created up to then are still taken over: preview tables pass to
  // m_PreviewTables, to be freed by DeletePreviewTables, and others are deleted here.
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    if (cPreviewTableInfo* preview = CastObject<cPreviewTableInfo>(object)) {
      m_PreviewTables.add(preview);
    } else {
      log_online.write(Rv::logWarning, "data package: PreviewTables.cfg holds an object that is no preview table");
      object.Delete();
    }
  }
  loader.ReleaseConfig(*config);
}

void PTSHandler::LoadConfig(Rv::SimpleMemoryFileSystem& fs) {
  Rv::Config config;
  Rv::TextFileMessages messages(kConfigMember);
  bool loaded = false;
  try {
    loaded = config.eloadFromFile(kConfigMember, messages, &fs);
  } catch (const Rv::LoadError&) {
    loaded = false;
  }
  // A single parser message is enough to skip the whole file, even when the load itself succeeded,
  // so settings are not taken from half-understood text.
  if (!loaded || !messages.isEmpty()) {
    log_online.write(Rv::logWarning, "data package: Config.cfg is missing or does not parse; skipped");
    return;
  }
  takeLink(config, "GameHTTPLink", m_GameHTTPLink);
  takeLink(config, "GameHTTPIcon", m_GameHTTPIcon);
  takeText(config, "FacebookActor", m_FacebookActor);
  if (const Rv::ConfigValue* tip = config.find(Rv::PureString("StartTip")); tip && tip->isStruct()) {
    const Rv::Config& fields = *tip->structure();
    takeInteger(fields, "Stamp", -2147483648LL, 2147483647LL, m_StartTipStamp);
    takeInteger(fields, "Quanty", -2147483648LL, 2147483647LL, m_StartTipCount);
    takeText(fields, "Key", m_StartTipKey);
  }
  // Steers a connection: an address of 0 or a port that is no port keeps
  // the earlier one.
  takeInteger(config, "GameServerIP", 1, 0xFFFFFFFFLL, m_GameServerIP);
  takeInteger(config, "GameServerPort", 1, 65535, m_GameServerPort);
}

void PTSHandler::StartCheck(double uptime) {
  m_UpdateProcess = PlatformLib::RCOReference<cUpdatePTSDataProcess>(cUpdatePTSDataProcess::Create(m_Version));
  // Counted from the start of this check, not its end. Should the check outlast the interval,
  // Update starts the next one once this one has been finished and released.
  m_NextCheck = uptime + kCheckInterval;
  ++m_Checks;
  // Rounded to whole milliseconds: 12.0054 s becomes 12005 and is logged as 12.005, the fraction
  // padded with zeros to three digits.
  const s64 ms = s64(uptime * 1000.0 + 0.5);
  log_online.write(Rv::logInfo, "data package check %n started at %n.%n s of uptime", m_Checks, ms / 1000,
                   Rv::fs64(3, Rv::alignZeros, ms % 1000));
}

void PTSHandler::FinishCheck() {
  cUpdatePTSDataProcess& check = *m_UpdateProcess;
  if (check.HasError()) {
    log_online.write(Rv::logInfo, "data package check %n failed (%n)", m_Checks, check.GetError());
  } else if (check.GetNewVersion() > m_Version && check.GetData() && check.GetData()->GetLength() > 0) {
    // The package applied fires the changed event (once); a refused one
    // leaves the source as it was.
    const PlatformLib::RCOReference<PlatformLib::DataBuffer> data = check.GetData();
    const s32 source = m_Source;
    // Set before the package is applied, because CreateFromBuffer triggers m_Changed and a
    // listener may look at the source.
    m_Source = kSourceDownloaded;
    if (!CreateFromBuffer(reinterpret_cast<const unsigned char*>(data->GetData()), data->GetLength()))
      m_Source = source;
  }
  // Letting go of the process is what allows Update to start another check.
  m_UpdateProcess = PlatformLib::RCOReference<cUpdatePTSDataProcess>();
}

void PTSHandler::Update(float) {
  // The reference tells the state: empty means waiting for the next time, set means a check is
  // under way. The frame time is not used, only the process manager's uptime.
  if (!m_UpdateProcess) {
    const double uptime = PlatformLib::gProcessManager.Uptime();
    if (m_NextCheck <= uptime) StartCheck(uptime);
    return;
  }
  if (!m_UpdateProcess->IsFinished()) return;
  // No screen reads the lists while they are rebuilt.
  if (gameFlow.isChanging()) return;
  // During a screen change the finished check is kept, and a later Update applies it.
  FinishCheck();
}

cTournamentInfo* PTSHandler::GetTournamentOfTable(int contextId) {
  for (s32 i = 0; i < m_TournamentCount; ++i) {
    cTournamentInfo* tournament = m_Tournaments[i];
    // The first matching tournament that is on wins; empty slots are skipped.
    if (tournament && tournament->m_TableContextID == contextId && tournament->IsOn()) return tournament;
  }
  return nullptr;
}
