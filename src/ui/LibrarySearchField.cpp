/*
 * Draws a rounded search box around a frameless line editor and passes what the user types to the
 * callback given at construction. The text makes a round trip: an edit or a press of the clear
 * button goes out through m_onEdit, and the owner answers with showText, which updates the editor
 * and the button. The button does not empty the editor itself, so without that answer a press
 * leaves the old text standing.
 */
#include "ui/LibrarySearchField.h"

#include "ui/SymbolIcons.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace quorvel {

LibrarySearchField::LibrarySearchField(std::function<void(const QString&)> onEdit, QWidget* parent)
    : QWidget(parent), m_editor(new QLineEdit(this)), m_clear(new QToolButton(this)), m_onEdit(std::move(onEdit))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 13, Theme::Tone::secondary, this));
    m_editor->setObjectName(QStringLiteral("searchEditor"));
    m_editor->setFrame(false);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette transparent = m_editor->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(transparent);
    row->addWidget(m_editor, 1);
    m_clear->setObjectName(QStringLiteral("clearSearchButton"));
    m_clear->setAutoRaise(true);
    m_clear->setIconSize(QSize(13, 13));
    m_clear->setIcon(SymbolIcons::tintedIcon(QStringLiteral("xmark.circle.fill"), Theme::from(palette()).secondary));
    m_clear->setAccessibleName(tr("清除搜索文字"));
    m_clear->setToolTip(tr("清除搜索文字"));
    m_clear->setVisible(false);
    row->addWidget(m_clear);

    // textEdited fires for the user's typing but not for setText, so showText cannot set off
    // another report.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) { m_onEdit(text); });
    connect(m_clear, &QToolButton::clicked, this, [this] { m_onEdit(QString()); });
}

void LibrarySearchField::showText(const QString& text)
{
    // setText moves the cursor to the end, which would disturb typing in the middle of the text.
    if (m_editor->text() != text)
        m_editor->setText(text);
    m_clear->setVisible(!text.isEmpty());
}

void LibrarySearchField::setPlaceholder(const QString& placeholder)
{
    m_editor->setPlaceholderText(placeholder);
    m_editor->setAccessibleName(placeholder);
}

void LibrarySearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::from(palette()).secondary;
    fill.setAlphaF(0.08f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, fill);
}

} // namespace quorvel
