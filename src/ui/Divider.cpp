/*
 * Paints a one-pixel line from the inset to the right edge, looking the colour up at each paint so
 * that a changed palette shows at the next one.
 */
#include "ui/Divider.h"

#include "ui/QuorvelAccessibility.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quorvel {

Divider::Divider(int leadingInset, QWidget* parent) : QWidget(parent), m_leadingInset(leadingInset)
{
    QuorvelAccessibility::markDecorative(this);
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(m_leadingInset, 0, width() - m_leadingInset, 1), Theme::from(palette()).separator);
}

} // namespace quorvel
