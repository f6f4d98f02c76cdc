#pragma once
// Doubles of the table host's toy renderer (ToyRenderer, Ball/ToyRenderer.h):
// - RecordingToyRenderer: logs every call as a line ("geometry(name,parts,
//   bg,fg,looped)=g", "bg(file)", "fg(file)", "visible(g)", "play(n)",
//   "reset()", "reset(g)", "destroyed") and answers geometry indexes 0, 1,
//   ... in order; holdsLoadedState answers `loaded`;
// - ToyTable: a TestTable that is also the table making renderers
//   (ToyHostServices): recording ones into its log, or none while
//   makeRenderers is false.
#include "Ball/TableServicesInterface.h"
#include "Ball/ToyRenderer.h"
#include "Elements/ToyHostServices.h"

#include "support/TableDoubles.h"
#include "support/TableServiceDefaults.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rvtest {

class RecordingToyRenderer : public rvtest::ToyRendererDefaults {
 public:
  explicit RecordingToyRenderer(std::vector<std::string>& log) : m_log(log) {}
  ~RecordingToyRenderer() override { m_log.push_back("destroyed"); }

  s32 addGeometry(const Rv::PureString& name, s32 parts, f32 backgroundFps, f32 foregroundFps,
                  bool looped) override {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",%d,%g,%g,%d)=%d", parts, double(backgroundFps), double(foregroundFps),
                  looped ? 1 : 0, m_geometries);
    m_log.push_back("geometry(" + toString(name) + numbers);
    return m_geometries++;
  }
  void addBackground(const Rv::PureString& file) override { m_log.push_back("bg(" + toString(file) + ")"); }
  void addForeground(const Rv::PureString& file) override { m_log.push_back("fg(" + toString(file) + ")"); }
  void setVisibleGeometry(s32 geometry) override { m_log.push_back("visible(" + std::to_string(geometry) + ")"); }
  void play(s32 part) override { m_log.push_back("play(" + std::to_string(part) + ")"); }
  void reset() override { m_log.push_back("reset()"); }
  void reset(s32 geometry) override { m_log.push_back("reset(" + std::to_string(geometry) + ")"); }
  bool holdsLoadedState() const override { return loaded; }

  bool loaded = false;

 private:
  std::vector<std::string>& m_log;
  s32 m_geometries = 0;
};

class ToyTable : public TestTable, public ToyHostServices {
  rvtest::OfferedServices m_offered{*this};

 public:
  // The renderers go while the log still exists.
  ~ToyTable() override { DestroyGeometry(); }
  std::unique_ptr<ToyRenderer> NewToyRenderer() override {
    ++renderersMade;
    if (!makeRenderers) return nullptr;
    return std::make_unique<RecordingToyRenderer>(log);
  }
  // The log since the last call.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  std::vector<std::string> log;
  bool makeRenderers = true;
  int renderersMade = 0;
};

}  // namespace rvtest
