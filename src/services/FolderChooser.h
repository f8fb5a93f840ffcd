#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace quorvel {

// What a modal folder chooser shows. Only one existing folder can be chosen, never a file.
struct FolderChooserRequest
{
    QString title;
    QString message;
    QString confirmButtonText;
    std::optional<QString> startFolder;
};

// The desktop's modal folder chooser: a dialog on the desktop, a fake in tests.
class FolderChooser
{
public:
    virtual ~FolderChooser() = default;
    // The chosen folder's absolute path; absent when cancelled or confirmed without a choice.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(FolderChooserRequest request) = 0;
};

} // namespace quorvel
