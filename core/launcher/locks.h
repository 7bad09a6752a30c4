// How work on instances excludes other work. A conflict that the player caused is refused with a sentence, not queued.
#pragma once

#include <functional>
#include <optional>

#include "launcher/launcher.h"

namespace velmor {

/// Refuses while a pack is being installed into the instance, or while interrupted work on it awaits recovery.
Result<> ensure_no_pack_install_running(Launcher& launcher, Uuid id);
/// Refuses while content is being installed into the instance.
Result<> ensure_not_guarded(Launcher& launcher, Uuid id);
/// Whether a game plays in the instance: one that this launcher started, or one that an earlier run of the launcher
/// started and that outlived it. Another program that works in the instance's folder is no game.
bool is_instance_in_play(Launcher& launcher, Uuid id);
/// The same for any of the instances.
bool is_any_instance_in_play(Launcher& launcher, const std::vector<Instance>& instances);
/// Refuses while a game plays in the instance.
Result<> ensure_not_running(Launcher& launcher, Uuid id);

/// Runs a short change under the gate, the installation lock and the library lock, unless the instance is busy.
Result<> run_instance_mutation(Launcher& launcher, std::optional<Uuid> id,
                               const std::function<Result<>(InstanceLibrary&)>& change);

/// The same for a change that gives any Result.
template <class Change>
auto with_instance_mutation(Launcher& launcher, std::optional<Uuid> id, Change change) {
  using Outcome = std::invoke_result_t<Change, InstanceLibrary&>;
  std::optional<Outcome> outcome;
  auto ran = run_instance_mutation(launcher, id, [&](InstanceLibrary& library) {
    outcome.emplace(change(library));
    return Result<>();
  });
  return ran ? std::move(*outcome) : Outcome(fail(std::move(ran).error()));
}

/// The right to change one instance's content at length.
struct InstanceUse {
  std::shared_lock<LauncherGate> gate;
  InstanceGuard guard;
  /// As it was when the turn came; no other change can happen while this lives.
  Instance instance;
  Path content_folder;
};

/// Takes the gate and a guard, and waits for the instance's turn.
Result<InstanceUse> acquire_instance_guard(Launcher& launcher, Uuid id, ContentKind kind);

}  // namespace velmor
