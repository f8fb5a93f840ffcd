/*
 * Sets up a directory dialog from the request and leaves showing it and reading the choice to
 * awaitFileDialogChoice().
 */
#include "app/FileDialogFolderChooser.h"

#include "app/FileDialogChoice.h"

#include <QFileDialog>

#include <memory>

namespace quorvel {

QCoro::Task<std::optional<QString>> FileDialogFolderChooser::chooseFolder(FolderChooserRequest request)
{
    // Held in the coroutine's frame, so the dialog stays alive while the task is suspended and is
    // deleted when it ends.
    const auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowTitle(request.title);
    // A file dialog has no place for a message; assistive technology still reads it.
    dialog->setAccessibleDescription(request.message);
    dialog->setToolTip(request.message);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // An empty text keeps the dialog's own label.
    if (!request.confirmButtonText.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.confirmButtonText);
    if (request.startFolder)
        dialog->setDirectory(*request.startFolder);
    co_return co_await awaitFileDialogChoice(dialog.get());
}

} // namespace quorvel
