#pragma once

#include "services/SaveFileChooser.h"

namespace quorvel {

// The save dialog of the desktop: Qt's file dialog offering the one file type, which hands over to
// the desktop portal's dialog where one runs. It blocks the rest of the application while shown.
class FileDialogSaveFileChooser final : public SaveFileChooser
{
public:
    QCoro::Task<std::optional<QString>> chooseSaveFile(SaveFileChooserRequest request) override;
};

} // namespace quorvel
