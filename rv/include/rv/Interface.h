#pragma once
// Rv::Interface: the empty polymorphic base of interfaces handed between
// modules; Rv::emptyInterface stands for no interface.

namespace Rv {

class Interface {
 public:
  virtual ~Interface();
};

extern Interface emptyInterface;

}  // namespace Rv
