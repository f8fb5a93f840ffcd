#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace quorvel {

// What a modal save dialog shows. Only files of the one type can be chosen; new folders may be made.
struct SaveFileChooserRequest
{
    QString title;
    QString confirmButtonText;
    QString proposedFileName;
    QString mimeType; // the only type offered, e.g. "text/csv"

    friend bool operator==(const SaveFileChooserRequest&, const SaveFileChooserRequest&) = default;
};

// The desktop's modal save dialog: a dialog on the desktop, a fake in tests.
class SaveFileChooser
{
public:
    virtual ~SaveFileChooser() = default;
    // The chosen file's absolute path; absent when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveFile(SaveFileChooserRequest request) = 0;
};

} // namespace quorvel
