#pragma once

#include <QString>

#include <optional>

class QScreen;

// A stable text naming a display across launches and rearrangements: its serial number, else its
// name, reduced to the characters a quorvel:// URL accepts; "runtime-" + its position among the
// current screens when neither gives anything.
namespace quorvel::QuorvelDisplayIdentity {

[[nodiscard]] QString identifier(const QString& serialNumber, const QString& name, qsizetype index);
// None when the screen is not one of the application's current screens (or there is no GUI).
[[nodiscard]] std::optional<QString> identifier(const QScreen* screen);
// Keeps letters, marks, numbers, "-" and "_", and at most as many whole characters as fit the URL's
// byte limit.
[[nodiscard]] QString sanitized(const QString& text);

} // namespace quorvel::QuorvelDisplayIdentity
