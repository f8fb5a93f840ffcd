/*
 * Sets up a save dialog from the request, with a type filter only when a type is given, and awaits
 * the one path chosen; it writes no file itself.
 */
#include "app/FileDialogSaveFileChooser.h"

#include "app/FileDialogChoice.h"

#include <QFileDialog>
#include <QMimeDatabase>

#include <memory>

namespace quorvel {

QCoro::Task<std::optional<QString>> FileDialogSaveFileChooser::chooseSaveFile(SaveFileChooserRequest request)
{
    const auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowTitle(request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    // For "application/zip" the preferred suffix is "zip", so a typed "logs" comes back as
    // "logs.zip".
    if (!request.mimeType.isEmpty()) {
        dialog->setMimeTypeFilters({request.mimeType});
        // A name typed without its extension still gets the one the type calls for.
        dialog->setDefaultSuffix(QMimeDatabase().mimeTypeForName(request.mimeType).preferredSuffix());
    }
    if (!request.confirmButtonText.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.confirmButtonText);
    if (!request.proposedFileName.isEmpty())
        dialog->selectFile(request.proposedFileName);
    co_return co_await awaitFileDialogChoice(dialog.get());
}

} // namespace quorvel
