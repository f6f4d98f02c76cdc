/*
 * Starts and stops the library's global services in a fixed order and stores the program's
 * arguments. Initialization records the main thread and the uptime origin, connects the buffered
 * standard streams, updates logs and type records, and sets the file and archive limits. Shutdown
 * destroys the archives before the file system and unlinks type records and logs last. Each stage
 * first reports its name to an optional observer.
 */
#include "rv/System.h"

#include "rv/BufferedOutputStream.h"
#include "rv/FileOutputStream.h"
#include "rv/FileSystem.h"
#include "rv/FilenameNormalizer.h"
#include "rv/GraphicsServices.h"
#include "rv/Log.h"
#include "rv/Rvp.h"
#include "rv/Thread.h"
#include "rv/Time.h"
#include "rv/TypeInfo.h"

#include <cstring>

namespace Rv {

System system;

namespace {

constexpr s32 kStandardBufferSize = 1024;
constexpr s32 kMaxOpenedFiles = 1024;
constexpr s32 kArchiveSlots = 16;

System::StepObserver stepObserver = nullptr;

void step(const char* name) {
  if (stepObserver) stepObserver(name);
}

void connect(BufferedOutputStream& stream, OutputStream& target, bool flushAtEndline) {
  stream.setTarget(&target);
  stream.allocateBuffer(kStandardBufferSize);
  stream.setFlushAtEndline(flushAtEndline);
}

void disconnect(BufferedOutputStream& stream) {
  // Flushed while the target is still set, since the buffered bytes have nowhere to go afterwards.
  stream.flush();
  stream.setTarget(nullptr);
  stream.freeBuffer();
}

}  // namespace

void System::setStepObserverForTesting(StepObserver observer) { stepObserver = observer; }

void System::initialize() {
  step("mainThread");
  recordMainThread();
  step("uptime");
  BigTime::initializeUptimeCounter();
  step("standardStreams");
  estr.connectToStandardError();
  ostr.connectToStandardOutput();
  connect(bostr, ostr, true);
  connect(bestr, estr, false);
  step("logChannels");
  Log::update();
  step("typeRecords");
  TypeInfo::update();
  step("openFiles");
  fileSystem->setNMaxOpenedFiles(kMaxOpenedFiles);
  step("archiveSlots");
  rvpManager.setSize(kArchiveSlots);
}

void System::shutdown() {
  step("archives");
  rvpManager.destroy();
  step("fileSystem");
  fileSystem->destroy();
  step("materials");
  graphicsServices->shutdownMaterials();
  step("textures");
  graphicsServices->shutdownBitmaps();
  step("standardOutput");
  disconnect(bostr);
  step("standardError");
  disconnect(bestr);
  step("typeRecords");
  TypeInfo::unlink();
  step("logChannels");
  Log::unlink();
}

void System::setArguments(int count, const char* const* arguments) {
  if (count < 0) count = 0;
  if (m_arguments.count() != count) m_arguments.resize(count);
  for (s32 i = 0; i < count; ++i) {
    // A null array or a null entry becomes an empty argument, so the count stays as given.
    const char* text = arguments ? arguments[i] : nullptr;
    m_arguments[i] = text ? PureString(text, s32(std::strlen(text))) : PureString();
  }
}

void initializeSystem(int count, const char* const* arguments) {
  system.initialize();
  system.setArguments(count, arguments);
  step("programPath");
  // Runs after setArguments() because the path is taken from argument 0; without arguments it is
  // empty.
  FilenameNormalizer::setProgramPath(system.arguments().count() > 0 ? system.arguments()[0] : PureString());
}

void shutdownSystem() { system.shutdown(); }

}  // namespace Rv
