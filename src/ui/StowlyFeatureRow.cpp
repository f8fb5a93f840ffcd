/*
 * Places a symbol beside a title stacked over a description and lets all three be swapped in
 * place. The row keeps no copy of its content: setContent writes to the child widgets and the
 * getters read it back from them.
 */
#include "ui/StowlyFeatureRow.h"

#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

StowlyFeatureRow::StowlyFeatureRow(const QString& title, const QString& description, const QString& systemImage,
                                   QWidget* parent)
    : QWidget(parent), m_symbol(new SymbolView(systemImage, 14, Theme::Tone::secondary, this)),
      m_title(new ThemedLabel(title, Typography::Style::subheadline, Theme::Tone::primary, this)),
      m_description(new ThemedLabel(description, Typography::Style::caption, Theme::Tone::secondary, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(11);
    // The frame is wider than the 14-pixel symbol and fixed, so the texts of stacked rows start at
    // the same x.
    m_symbol->setFrameSize(22, 16);
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setWordWrap(true);
    m_description->setWordWrap(true);
    // Keeps the wrapping description from being squeezed into a narrow, tall column.
    m_description->setMinimumWidth(160);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    // Stretch 1 gives the texts the width left beside the symbol.
    layout->addLayout(texts, 1);
}

void StowlyFeatureRow::setContent(const QString& title, const QString& description, const QString& systemImage)
{
    m_title->setText(title);
    m_description->setText(description);
    m_symbol->setSymbol(systemImage, Theme::Tone::secondary);
}

QString StowlyFeatureRow::title() const
{
    return m_title->text();
}

QString StowlyFeatureRow::description() const
{
    return m_description->text();
}

QString StowlyFeatureRow::systemImage() const
{
    return m_symbol->symbol();
}

} // namespace quorvel
