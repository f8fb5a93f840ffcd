#pragma once

#include "app/ShellController.h"

#include <functional>
#include <memory>

namespace quorvel {

// Builds the controller. Called only once this process holds the instance lock, because building
// the controller opens the stores, which only the running instance may write.
using ShellControllerFactory = std::function<std::unique_ptr<ShellController>()>;

} // namespace quorvel
