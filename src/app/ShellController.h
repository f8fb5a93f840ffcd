#pragma once

#include "app/ControlRequestHandler.h"
#include "app/ControllerLifecycle.h"
#include "app/StatusLineSource.h"

namespace quorvel {

// Everything the shell needs from the controller: a start and a stop, the status line, and answers
// to control requests. QuorvelShellController implements it over the controller.
class ShellController : public ControllerLifecycle, public StatusLineSource, public ControlRequestHandler
{
};

} // namespace quorvel
