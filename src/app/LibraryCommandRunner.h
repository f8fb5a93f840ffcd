#pragma once

#include "app/ExitCode.h"
#include "app/LibraryCommandRequest.h"

#include <QCoreApplication>
#include <QString>
#include <QTextStream>

namespace quorvel {

// Answers `quorvel history`, `quorvel files` and `quorvel export` straight from the databases,
// whether or not an instance runs. The databases are opened strictly read-only: nothing is created,
// upgraded or switched, so a run leaves every file as it found it.
class LibraryCommandRunner
{
    Q_DECLARE_TR_FUNCTIONS(LibraryCommandRunner)

public:
    // The databases at the given paths (the defaults when empty).
    LibraryCommandRunner(QString historyDatabasePath, QString indexDatabasePath, QTextStream& out, QTextStream& err);

    [[nodiscard]] static LibraryCommandRunner forCurrentUser(QTextStream& out, QTextStream& err);

    [[nodiscard]] ExitCode run(const LibraryCommandRequest& request, bool json);
    // Whether a long export reports its progress on the error stream (on a terminal, by default).
    void setShowsProgress(bool shows) { m_showsProgress = shows; }

private:
    [[nodiscard]] ExitCode listHistory(const LibraryCommandRequest& request, bool json);
    [[nodiscard]] ExitCode listFiles(const LibraryCommandRequest& request, bool json);
    [[nodiscard]] ExitCode exportHistory(const LibraryCommandRequest& request);
    [[nodiscard]] ExitCode fail(const QString& message);

    QString m_historyDatabasePath;
    QString m_indexDatabasePath;
    QTextStream& m_out;
    QTextStream& m_err;
    bool m_showsProgress = false;
};

} // namespace quorvel
