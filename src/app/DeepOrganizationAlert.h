#pragma once

#include <QMessageBox>

class QPushButton;

namespace quorvel {

// The warning before a deep organisation: "取消" is the default (Return) and the escape; the
// destructive choice has no key of its own. It floats above other windows and blocks the rest of
// the application while shown.
class DeepOrganizationAlert : public QMessageBox
{
    Q_OBJECT

public:
    // The warning and its explanation; the command line asks the same question.
    [[nodiscard]] static QString warningText() { return tr("深度整理会改变现有文件夹结构"); }
    [[nodiscard]] static QString warningDetail()
    {
        return tr(
            "Quorvel "
            "将移动“下载”目录顶层及下一层文件夹中的文件。原有分类和文件夹结构可能被破坏，且无法自动撤销。确认继续吗？");
    }

    explicit DeepOrganizationAlert(QWidget* parent = nullptr);

    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton* confirmButton() const { return m_confirm; }
    // The destructive choice was made (not a cancel, not a close).
    [[nodiscard]] bool isConfirmed() const;

private:
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace quorvel
