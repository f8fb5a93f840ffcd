#pragma once

#include "ui/AccessibleElement.h"
#include "ui/Theme.h"

namespace quorvel {

class ThemedLabel;

// The controller's status line: an info symbol and the message, read as "状态：" + message.
// Hidden while there is no message.
class StatusMessageRow : public AccessibleElement
{
    Q_OBJECT

public:
    explicit StatusMessageRow(Theme::Tone tone, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    [[nodiscard]] QString message() const;

private:
    ThemedLabel* m_message;
};

} // namespace quorvel
