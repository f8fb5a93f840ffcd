#pragma once

#include "ui/AccessibleElement.h"

namespace quorvel {

// A numbered step of the welcome window: the step number in an accent circle, the title, then
// the step's content. Accessibility reads it as a group "第 <step> 步：<title>".
class SetupCard : public AccessibleElement
{
    Q_OBJECT

public:
    SetupCard(const QString& step, const QString& title, QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
