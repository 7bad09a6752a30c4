// Who is using which instance. Installs into one instance queue up behind each other, and while any of them runs or
// waits, other changes of that instance are refused.
#pragma once

#include <map>
#include <mutex>

#include "base/cleanup.h"
#include "base/guarded.h"
#include "base/uuid.h"

namespace velmor {

/// One use of an instance, and its turn among the others. Released by its destructor.
struct InstanceGuard {
  Cleanup registration;
  /// Not locked yet when the registry hands it out.
  std::unique_lock<std::mutex> turn;
};

class GuardRegistry {
 public:
  InstanceGuard register_use(Uuid id);
  bool is_in_use(Uuid id) const { return uses_.lock()->contains(id); }

 private:
  struct Use {
    std::mutex turn;
    std::size_t count = 0;
  };

  Guarded<std::map<Uuid, Use>> uses_;
};

}  // namespace velmor
