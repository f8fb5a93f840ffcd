#pragma once

#include "ui/AccessibleElement.h"

#include <functional>
#include <optional>

namespace quorvel {

class ThemedLabel;

// A navigation row of the panel: symbol, title, an optional badge and a chevron. Read as one
// button labelled with the title.
class MenuActionRow : public AccessibleElement
{
    Q_OBJECT

public:
    MenuActionRow(const QString& title, const QString& systemImage, const std::optional<QString>& badge, bool isEnabled,
                  const QString& accessibilityHint, std::function<void()> action, QWidget* parent = nullptr);

    void setBadge(const std::optional<QString>& badge);
    // The badge shown now; none when hidden.
    [[nodiscard]] std::optional<QString> badge() const;

private:
    ThemedLabel* m_badge;
};

} // namespace quorvel
