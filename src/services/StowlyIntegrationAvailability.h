#pragma once

#include <QString>

namespace quorvel {

// Whether files can be handed to the companion staging application.
struct StowlyIntegrationAvailability
{
    enum class Kind {
        ready,          // a compatible companion's desktop entry is at `applicationPath`
        notInstalled,   // no desktop entry of the companion
        updateRequired, // an entry exists but does not say that it accepts files
    };

    Kind kind = Kind::notInstalled;
    QString applicationPath; // ready only: the standardised path of the desktop entry

    static StowlyIntegrationAvailability ready(QString path) { return {Kind::ready, std::move(path)}; }
    static StowlyIntegrationAvailability notInstalled() { return {Kind::notInstalled, {}}; }
    static StowlyIntegrationAvailability updateRequired() { return {Kind::updateRequired, {}}; }

    [[nodiscard]] bool isReady() const { return kind == Kind::ready; }

    friend bool operator==(const StowlyIntegrationAvailability&, const StowlyIntegrationAvailability&) = default;
};

} // namespace quorvel
