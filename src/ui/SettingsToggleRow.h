#pragma once

#include "ui/AccessibleElement.h"

namespace quorvel {

class QuorvelCompactToggleStyle;
class ThemedLabel;

// A switch row: the symbol and title (and an optional subtitle) beside the compact switch. Read
// as one switch labelled with the title and hinted with `accessibilityHint`, which is not shown.
// Flipping it asks for the new value and shows it; the owner then shows what was really set.
class SettingsToggleRow : public AccessibleElement
{
    Q_OBJECT

public:
    // An empty `systemImage` shows no symbol.
    SettingsToggleRow(const QString& title, const QString& systemImage, const QString& accessibilityHint,
                      QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    void setChecked(bool checked);
    [[nodiscard]] bool isOn() const;
    // Asks for the other value, as a click does.
    void flip();

    Q_SIGNAL void toggled(bool requested);

private:
    QuorvelCompactToggleStyle* m_switch;
    ThemedLabel* m_subtitle = nullptr;
};

} // namespace quorvel
