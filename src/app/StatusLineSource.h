#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace quorvel {

// The published state a headless run shows in the terminal: the one line of feedback and whether
// a Downloads folder is authorised.
class StatusLineSource
{
public:
    virtual ~StatusLineSource() = default;

    // The latest status line; none before anything was reported.
    [[nodiscard]] virtual std::optional<QString> statusMessage() const = 0;
    [[nodiscard]] virtual bool hasFolderAccess() const = 0;

    // Calls `changed` on the main thread after statusMessage() or hasFolderAccess() changed, for as
    // long as `context` lives (e.g. connect the two NOTIFY signals to it with `context` as receiver).
    virtual void observeStatus(QObject* context, std::function<void()> changed) = 0;
};

} // namespace quorvel
