/*
 * Fills a message box with the warning and two custom buttons, then reads the choice back from
 * which button was clicked.
 */
#include "app/DeepOrganizationAlert.h"

#include <QLabel>
#include <QPushButton>

namespace quorvel {

namespace {

constexpr int informativeTextWidth = 360;

} // namespace

DeepOrganizationAlert::DeepOrganizationAlert(QWidget* parent) : QMessageBox(parent)
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setIcon(QMessageBox::Critical);
    setText(warningText());
    // Creates the informative label that findChild() looks for below, so it has to come first.
    setInformativeText(warningDetail());
    m_cancel = addButton(tr("取消"), QMessageBox::RejectRole);
    m_confirm = addButton(tr("仍要深度整理"), QMessageBox::DestructiveRole);
    setDefaultButton(m_cancel);
    setEscapeButton(m_cancel);
    // An auto-default button takes over Return while it has the focus; this keeps Return from
    // confirming after a Tab.
    m_confirm->setAutoDefault(false);
    // The long warning reads better in a few wide lines than in many narrow ones.
    if (auto* informative = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setMinimumWidth(informativeTextWidth);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

bool DeepOrganizationAlert::isConfirmed() const
{
    // The clicked button is null before any click, so the answer is false until then.
    return clickedButton() == m_confirm;
}

} // namespace quorvel
