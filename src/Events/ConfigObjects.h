#pragma once
// The objects of one class that a GUI configuration file defines: the file
// read with the game's configuration loader (the default one when none is
// set) through fs (null: the global file system), its objects created by a
// serializer. Each created object of class T is appended to out (the
// caller owns it); any other is destroyed with a log line. A missing file,
// or one that does not parse, gives none: false.
//
//   Rv::DynamicArray<cMetricEventListener*> listeners;
//   CreateConfigObjects(Rv::PureString("game_cfg.rvp|metric_events.cfg"), nullptr, listeners);
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/DynamicArray.h"
#include "rv/FileSystem.h"
#include "rv/PureString.h"

template <class T>
bool CreateConfigObjects(const Rv::PureString& path, Rv::FileSystem* fs, Rv::DynamicArray<T*>& out) {
  cGUIDefaultConfigLoader defaultLoader;
  cGUIConfigLoader& loader = gGUIConfigLoader ? *gGUIConfigLoader : defaultLoader;
  Rv::Config* config = nullptr;
  if (loader.TryLoadConfig(path, config, fs) != 0 || !config) return false;
  cConfigSerializer serializer;
  serializer.SetFileSystem(fs);
  serializer.Create(*config, path);
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    if (T* typed = CastObject<T>(object)) {
      out.add(typed);
    } else {
      GUI::log_gui.write(Rv::logWarning, "%n: an object of class %n is no %n; dropped", path,
                         object.m_Class->GetName(), T::s_ClassRTI.GetName());
      object.Delete();
    }
  }
  loader.ReleaseConfig(*config);
  return true;
}
