#include "app/FileDialogSaveFileChooser.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QMimeDatabase>

#include <chrono>
#include <memory>

namespace quorvel {

QCoro::Task<std::optional<QString>> FileDialogSaveFileChooser::chooseSaveFile(SaveFileChooserRequest request)
{
    const auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowTitle(request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.mimeType.isEmpty()) {
        dialog->setMimeTypeFilters({request.mimeType});
        // A name typed without its extension still gets the one the type calls for.
        dialog->setDefaultSuffix(QMimeDatabase().mimeTypeForName(request.mimeType).preferredSuffix());
    }
    if (!request.confirmButtonText.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.confirmButtonText);
    if (!request.proposedFileName.isEmpty())
        dialog->selectFile(request.proposedFileName);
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
