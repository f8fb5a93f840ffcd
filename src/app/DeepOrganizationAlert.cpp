#include "app/DeepOrganizationAlert.h"

#include <QPushButton>

namespace quorvel {

DeepOrganizationAlert::DeepOrganizationAlert(QWidget* parent) : QMessageBox(parent)
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setIcon(QMessageBox::Critical);
    setText(message);
    setInformativeText(informativeMessage);
    m_cancel = addButton(cancelTitle, QMessageBox::RejectRole);
    m_confirm = addButton(confirmTitle, QMessageBox::DestructiveRole);
    setDefaultButton(m_cancel);
    setEscapeButton(m_cancel);
    m_confirm->setAutoDefault(false);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

bool DeepOrganizationAlert::isConfirmed() const
{
    return clickedButton() == m_confirm;
}

} // namespace quorvel
