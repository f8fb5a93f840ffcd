/*
 * Opens the dialog, suspends until it finishes and turns its result into a single path or none.
 */
#include "app/FileDialogChoice.h"

#include <QCoroSignal>
#include <QFileDialog>

#include <chrono>

namespace quorvel {

QCoro::Task<std::optional<QString>> awaitFileDialogChoice(QFileDialog* dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();

    // A timeout of -1 means no limit: the user may take as long as they like.
    const std::optional<int> result = co_await qCoro(dialog, &QFileDialog::finished, std::chrono::milliseconds(-1));
    if (!result || *result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

} // namespace quorvel
