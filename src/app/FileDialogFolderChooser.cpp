#include "app/FileDialogFolderChooser.h"

#include <QCoroSignal>
#include <QFileDialog>

#include <chrono>
#include <memory>

namespace quorvel {

QCoro::Task<std::optional<QString>> FileDialogFolderChooser::chooseFolder(FolderChooserRequest request)
{
    const auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowTitle(request.title);
    // A file dialog has no place for a message; assistive technology still reads it.
    dialog->setAccessibleDescription(request.message);
    dialog->setToolTip(request.message);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!request.confirmButtonText.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.confirmButtonText);
    if (request.startFolder)
        dialog->setDirectory(*request.startFolder);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();

    const std::optional<int> result =
        co_await qCoro(dialog.get(), &QFileDialog::finished, std::chrono::milliseconds(-1));
    if (!result || *result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

} // namespace quorvel
