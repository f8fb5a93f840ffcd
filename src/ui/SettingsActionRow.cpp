/*
 * Lays out a symbol, two wrapping texts and a chevron, and gives the base element the press action
 * and the wording for accessibility. The base is created as a button with combined children, so
 * the labels inside are not separate elements.
 */
#include "ui/SettingsActionRow.h"

#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

SettingsActionRow::SettingsActionRow(const QString& title, const QString& subtitle, const QString& systemImage,
                                     bool isEnabled, std::function<void()> action, QWidget* parent)
    : AccessibleElement(QAccessible::Button, Children::combine, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(11);
    auto* symbol = new SymbolView(systemImage, 14, Theme::Tone::secondary, this);
    symbol->setFrameSize(22, 16);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new ThemedLabel(title, Typography::Style::subheadline, Theme::Tone::primary, this);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    auto* subtitleLabel = new ThemedLabel(subtitle, Typography::Style::caption, Theme::Tone::secondary, this);
    subtitleLabel->setWordWrap(true);
    // Keeps the wrapping subtitle from being squeezed into a very narrow, tall column.
    subtitleLabel->setMinimumWidth(160);
    texts->addWidget(subtitleLabel);
    // The stretch of 1 gives spare width to the texts and pushes the chevron to the far end.
    layout->addLayout(texts, 1);
    layout->addWidget(new SymbolView(QStringLiteral("chevron.right"), 11, Theme::Tone::tertiary, this), 0,
                      Qt::AlignVCenter);

    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setPressAction(std::move(action));
    // Disabling the row also disables its child widgets, as Qt passes the state down.
    setEnabled(isEnabled);
}

} // namespace quorvel
