#pragma once

#include "ui/AccessibleElement.h"

#include <functional>

namespace quorvel {

// A command row of the settings: symbol, title over subtitle, chevron. Read as one button
// labelled with the title and hinted with the subtitle.
class SettingsActionRow : public AccessibleElement
{
    Q_OBJECT

public:
    SettingsActionRow(const QString& title, const QString& subtitle, const QString& systemImage, bool isEnabled,
                      std::function<void()> action, QWidget* parent = nullptr);
};

} // namespace quorvel
