#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// A titled group of the settings screen: the title above its rows on a faint rounded panel.
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void addDivider();
    [[nodiscard]] QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
    QVBoxLayout* m_rows;
};

} // namespace quorvel
