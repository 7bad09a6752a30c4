#include "launcher/launcher.h"

#include "net/verification.h"

namespace velmor {

Launcher::Launcher(InstanceLibrary opened_library)
    : data_directory(opened_library.root()), library(std::move(opened_library)) {}

Launcher::~Launcher() = default;

Result<std::shared_ptr<Launcher>> open_launcher(const Path& data_directory) {
  auto library = TRY(InstanceLibrary::load(data_directory));

  auto launcher = std::make_shared<Launcher>(std::move(library));
  const auto& root = launcher->data_directory;
  launcher->verification = std::make_unique<VerificationStore>(root);
  return launcher;
}

}  // namespace velmor
