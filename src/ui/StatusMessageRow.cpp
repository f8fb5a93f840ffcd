/*
 * Shows a short status text beside an info symbol and takes itself out of the layout when there is
 * nothing to say.
 */
#include "ui/StatusMessageRow.h"

#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>

namespace quorvel {

StatusMessageRow::StatusMessageRow(Theme::Tone tone, QWidget* parent)
    : AccessibleElement(QAccessible::StaticText, Children::combine, parent),
      m_message(new ThemedLabel({}, Typography::Style::caption, tone, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(QStringLiteral("info.circle"), 13, Theme::Tone::secondary, this), 0, Qt::AlignTop);
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(160);
    m_message->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(m_message, 1);
    // Starts hidden to match the empty text; the first non-empty setMessage() shows it.
    setVisible(false);
}

void StatusMessageRow::setMessage(const QString& message)
{
    m_message->setText(message);
    // The prefix is only read out. message() returns the plain text without it, and an empty
    // string while no message is set.
    setAccessibleName(tr("状态：%1").arg(message));
    setVisible(!message.isEmpty());
}

QString StatusMessageRow::message() const
{
    return m_message->text();
}

} // namespace quorvel
