#pragma once

#include "services/FolderChooser.h"

namespace quorvel {

// The folder chooser of the desktop: Qt's file dialog for folders only, which hands over to the
// desktop portal's chooser where one runs. It blocks the rest of the application while shown.
class FileDialogFolderChooser final : public FolderChooser
{
public:
    QCoro::Task<std::optional<QString>> chooseFolder(FolderChooserRequest request) override;
};

} // namespace quorvel
