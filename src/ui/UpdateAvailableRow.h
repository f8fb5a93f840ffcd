#pragma once

#include <QWidget>

class QPushButton;

namespace quorvel {

class QuorvelUpdater;
class ThemedLabel;

// The main panel's offer of a found update: "v" + version + " 可更新" with "安装更新…", which
// opens the release's download page, and "跳过此版本". Hidden while no update is available.
class UpdateAvailableRow : public QWidget
{
    Q_OBJECT

public:
    // `updater` must outlive the row.
    explicit UpdateAvailableRow(QuorvelUpdater& updater, QWidget* parent = nullptr);

private:
    void showUpdater();

    QuorvelUpdater& m_updater;
    ThemedLabel* m_title;
    ThemedLabel* m_status;
    QPushButton* m_install;
    QPushButton* m_skip;
};

} // namespace quorvel
