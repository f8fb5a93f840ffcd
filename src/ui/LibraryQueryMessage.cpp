/*
 * Shows a centred symbol, title and text in place of query results, with a button to clear the
 * filters where that can help. showEmpty() and showError() each set every part, so nothing of the
 * previous message remains whichever was shown before. The button calls the stored callback and is
 * visible only while there is one.
 */
#include "ui/LibraryQueryMessage.h"

#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

LibraryQueryMessage::LibraryQueryMessage(QWidget* parent)
    : QWidget(parent),
      m_symbol(new SymbolView(QStringLiteral("doc.text.magnifyingglass"), 32, Theme::Tone::tertiary, this)),
      m_title(new ThemedLabel({}, Typography::Style::headline, Theme::Tone::primary, this)),
      m_message(new ThemedLabel({}, Typography::Style::subheadline, Theme::Tone::secondary, this)),
      m_reset(new QPushButton(tr("清除筛选条件"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(10);
    // This stretch and the equal one at the end centre the content vertically.
    column->addStretch(1);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title->setObjectName(QStringLiteral("messageTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_message->setObjectName(QStringLiteral("messageText"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    m_reset->setObjectName(QStringLiteral("clearFiltersButton"));
    m_reset->setAutoDefault(false);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw.
        if (m_onReset)
            m_onReset();
    });
    column->addWidget(m_reset, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void LibraryQueryMessage::showEmpty(const QString& symbol, const QString& title, const QString& message,
                                    std::function<void()> onReset)
{
    m_symbol->setSymbol(symbol, Theme::Tone::tertiary);
    m_title->setText(title);
    m_message->setText(message);
    m_onReset = std::move(onReset);
    // Tests the member, since the parameter has been moved from by now.
    m_reset->setVisible(bool(m_onReset));
}

void LibraryQueryMessage::showError(const QString& title, const QString& message)
{
    m_symbol->setSymbol(QStringLiteral("exclamationmark.triangle"), Theme::Tone::warning);
    m_title->setText(title);
    m_message->setText(message);
    // Dropping the callback also releases what it captured from the earlier empty message.
    m_onReset = nullptr;
    m_reset->setVisible(false);
}

QString LibraryQueryMessage::title() const
{
    return m_title->text();
}

QString LibraryQueryMessage::message() const
{
    return m_message->text();
}

} // namespace quorvel
