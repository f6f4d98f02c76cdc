#pragma once
// Rv::AcyclicVisitor: the common base of visitors that objects recognise by
// their own visitor interfaces. An object that accepts visitors tests the
// visitor for the interface of its kind (a dynamic_cast) and ignores every
// other visitor, so adding a visitor interface for one kind touches no
// other kind:
//
//   class MyVisitor : public Rv::AcyclicVisitor, public Rv::Fp::Space_loadVisitor { ... };
namespace Rv {

class AcyclicVisitor {
 public:
  AcyclicVisitor() = default;
  virtual ~AcyclicVisitor() = default;

 protected:
  AcyclicVisitor(const AcyclicVisitor&) = default;
  AcyclicVisitor& operator=(const AcyclicVisitor&) = default;
};

}  // namespace Rv
