/*
 * Builds a labelled switch row and keeps its accessible state in step with what is drawn. The
 * switch's toggleRequested and the row's press action both lead to flip(), which shows the
 * opposite value and then emits toggled for the owner to act on. setChecked() emits no toggled, so
 * an owner can write the real value back from its handler without starting another round.
 */
#include "ui/SettingsToggleRow.h"

#include "ui/QuorvelCompactToggleStyle.h"
#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& systemImage, const QString& accessibilityHint,
                                     QWidget* parent)
    : AccessibleElement(QAccessible::CheckBox, Children::combine, parent), m_switch(new QuorvelCompactToggleStyle(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    if (!systemImage.isEmpty()) {
        auto* symbol = new SymbolView(systemImage, 14, Theme::Tone::secondary, this);
        symbol->setFrameSize(22, 16);
        layout->addWidget(symbol, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new ThemedLabel(title, Typography::Style::subheadline, Theme::Tone::primary, this);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    m_subtitle = new ThemedLabel({}, Typography::Style::caption, Theme::Tone::secondary, this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setMinimumWidth(160);
    m_subtitle->hide();
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);

    setAccessibleName(title);
    setAccessibleDescription(accessibilityHint);
    // Both callbacks ask the switch when they run, so the row holds no second copy of the value.
    setCheckedState([this] { return m_switch->isChecked(); });
    setPressAction([this] { flip(); });
    connect(m_switch, &QuorvelCompactToggleStyle::toggleRequested, this, [this](bool) { flip(); });
}

void SettingsToggleRow::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void SettingsToggleRow::setChecked(bool checked)
{
    // Writing the same value again stops here, so repeated refreshes by an owner announce nothing.
    if (checked == m_switch->isChecked())
        return;
    m_switch->setChecked(checked);
    // Readers announce the new state of the switch the row stands for.
    QAccessible::State changed;
    // The event carries which state bits changed, not their new value, so this is true when
    // switching off as well.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

bool SettingsToggleRow::isOn() const
{
    return m_switch->isChecked();
}

void SettingsToggleRow::flip()
{
    // A disabled row ignores every route into flip(), but setChecked() still updates it.
    if (!isEnabled())
        return;
    const bool requested = !m_switch->isChecked();
    setChecked(requested);
    Q_EMIT toggled(requested);
}

} // namespace quorvel
