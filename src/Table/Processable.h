#pragma once
// Table::Processable: what the table host steps every frame and streams
// with the table state (lamps, lamp controllers). The default state
// operations write and read nothing.
#include "rv/InputStream.h"
#include "rv/OutputStream.h"

namespace Table {

class Processable {
 public:
  virtual ~Processable() = default;
  virtual void process(float dt) = 0;
  virtual void loadState(Rv::InputStream&) {}
  virtual void saveState(Rv::OutputStream&) const {}
};

}  // namespace Table
