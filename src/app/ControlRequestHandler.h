#pragma once

#include <QCoroTask>
#include <QJsonObject>

namespace quorvel {

// Answers the requests that arrive on the control socket (see ControlProtocol.h for the commands
// and their answers). The controller facade implements it; the shell only carries the lines.
class ControlRequestHandler
{
public:
    virtual ~ControlRequestHandler() = default;

    // Called on the main thread for each request, one at a time per connection. `request` is an
    // object whose "command" is a text. The answer is {"ok":true,…} or {"ok":false,"error":"…"};
    // an unknown command is answered with an error. It may suspend for as long as the work takes
    // (the client waits); an exception escaping it is answered as a failure.
    virtual QCoro::Task<QJsonObject> handle(QJsonObject request) = 0;
};

} // namespace quorvel
