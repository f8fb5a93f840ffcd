/*
 * Lays out one pressable row whose badge label also stores the badge state. The label is created
 * once and then shown or hidden; setBadge writes it and badge reads it back, so there is no
 * separate copy to keep in step.
 */
#include "ui/MenuActionRow.h"

#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>

namespace quorvel {

MenuActionRow::MenuActionRow(const QString& title, const QString& systemImage, const std::optional<QString>& badge,
                             bool isEnabled, const QString& accessibilityHint, std::function<void()> action,
                             QWidget* parent)
    : AccessibleElement(QAccessible::Button, Children::combine, parent),
      m_badge(new ThemedLabel({}, Typography::Style::caption, Theme::Tone::secondary, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);
    auto* symbol = new SymbolView(systemImage, 16, Theme::Tone::accent, this);
    symbol->setFrameSize(19, 16);
    layout->addWidget(symbol);
    layout->addWidget(new ThemedLabel(title, Typography::Style::body, Theme::Tone::primary, this));
    layout->addStretch(1);
    layout->addWidget(m_badge);
    auto* chevron = new SymbolView(QStringLiteral("chevron.right"), 11, Theme::Tone::tertiary, this);
    layout->addWidget(chevron);

    setAccessibleName(title);
    setAccessibleDescription(accessibilityHint);
    setPressAction(std::move(action));
    setEnabled(isEnabled);
    setBadge(badge);
}

void MenuActionRow::setBadge(const std::optional<QString>& badge)
{
    // An absent badge clears the text and hides the label, while a present but empty string stays
    // visible and is read back as an empty string.
    m_badge->setText(badge.value_or(QString()));
    m_badge->setVisible(badge.has_value());
}

std::optional<QString> MenuActionRow::badge() const
{
    // isHidden looks at the label's own flag; isVisible would also be false whenever the panel
    // around it is closed.
    if (m_badge->isHidden())
        return std::nullopt;
    return m_badge->text();
}

} // namespace quorvel
