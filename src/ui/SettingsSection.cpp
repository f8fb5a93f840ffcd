/*
 * Puts a small heading over a rounded panel and appends rows and dividers to the panel's layout in
 * the order of the calls. Dividers are not added automatically: the caller places one between two
 * rows where it wants it.
 */
#include "ui/SettingsSection.h"

#include "ui/Divider.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The rounded panel behind a section's rows.
class SectionPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::from(palette()).sectionBackground);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

// m_rows is built on m_content, so the class must declare m_content first: members are initialised
// in order of declaration.
SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent), m_content(new SectionPanel(this)), m_rows(new QVBoxLayout(m_content))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new ThemedLabel(title, Typography::Style::caption, Theme::Tone::secondary, this);
    heading->setSemibold(true);
    column->addWidget(heading);
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setSpacing(10);
    column->addWidget(m_content);
}

void SettingsSection::addRow(QWidget* row)
{
    // The panel becomes the row's parent and deletes it along with itself.
    row->setParent(m_content);
    m_rows->addWidget(row);
}

void SettingsSection::addDivider()
{
    m_rows->addWidget(new Divider(0, m_content));
}

} // namespace quorvel
