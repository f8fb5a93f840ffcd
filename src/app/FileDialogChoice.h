#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QFileDialog;

namespace quorvel {

// Shows a prepared file dialog modally without blocking the event loop and gives the one path
// chosen; none when the dialog was cancelled or chose nothing. `dialog` must outlive the task.
QCoro::Task<std::optional<QString>> awaitFileDialogChoice(QFileDialog* dialog);

} // namespace quorvel
