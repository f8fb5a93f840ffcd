#pragma once

#include "controller/LibraryQueryScope.h"
#include "records/DownloadFileFilter.h"
#include "records/HistoryFilter.h"
#include "records/IndexedDownloadFile.h"
#include "records/OperationRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// The words of the activity browser: the query vocabularies, the cards' texts and what
// accessibility reads for them.
class LibraryTexts
{
    Q_DECLARE_TR_FUNCTIONS(LibraryTexts)

public:
    [[nodiscard]] static QString revealAction() { return tr("在访达中显示"); }
    [[nodiscard]] static QString addToStowlyAction() { return tr("添加到Stowly"); }
    [[nodiscard]] static QString undoFilingAction() { return tr("撤销整理"); }
    [[nodiscard]] static QString cardHelp() { return tr("双击在访达中显示；右键打开更多操作"); }

    [[nodiscard]] static QString text(LibraryQueryScope scope);
    [[nodiscard]] static QString text(DownloadFilePresenceFilter presence);
    [[nodiscard]] static QString text(DownloadFileModificationSortOrder order);
    [[nodiscard]] static QString text(HistoryOutcomeFilter outcome);

    // Whether the filters differ from the neutral query in what they match (sort order aside;
    // a search of only white space is no search for the index).
    [[nodiscard]] static bool isFiltering(const DownloadFileFilter& filter);
    // Any text at all, even a space, is a search of the history.
    [[nodiscard]] static bool isFiltering(const HistoryFilter& filter);

    // The file size as a file browser writes it; none when unknown.
    [[nodiscard]] static std::optional<QString> sizeText(const std::optional<quint64>& size);
    // A date and time in the abbreviated local form of the cards.
    [[nodiscard]] static QString dateTimeText(const QDateTime& moment);

    [[nodiscard]] static QString presenceText(const IndexedDownloadFile& file);
    [[nodiscard]] static QString outcomeText(const OperationRecord& record);
    [[nodiscard]] static QString accessibleName(const IndexedDownloadFile& file);
    [[nodiscard]] static QString accessibleName(const OperationRecord& record);
    [[nodiscard]] static QString accessibleHint(const IndexedDownloadFile& file);
    [[nodiscard]] static QString accessibleHint(const OperationRecord& record);
    // What the hint line under the filters says.
    [[nodiscard]] static QString hint(LibraryQueryScope scope, bool companionReady);
};

} // namespace quorvel
