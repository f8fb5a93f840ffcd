#include "ui/LibraryTexts.h"

#include <QLocale>

#include <limits>

namespace quorvel {

QString LibraryTexts::text(LibraryQueryScope scope)
{
    return scope == LibraryQueryScope::files ? QStringLiteral("下载文件") : QStringLiteral("整理记录");
}

QString LibraryTexts::text(DownloadFilePresenceFilter presence)
{
    switch (presence) {
    case DownloadFilePresenceFilter::current:
        return QStringLiteral("当前文件");
    case DownloadFilePresenceFilter::unavailable:
        return QStringLiteral("已移出或删除");
    case DownloadFilePresenceFilter::all:
        return QStringLiteral("全部文件");
    }
    return {};
}

QString LibraryTexts::text(DownloadFileModificationSortOrder order)
{
    return order == DownloadFileModificationSortOrder::newestFirst ? QStringLiteral("最新修改")
                                                                   : QStringLiteral("最早修改");
}

QString LibraryTexts::text(HistoryOutcomeFilter outcome)
{
    switch (outcome) {
    case HistoryOutcomeFilter::all:
        return QStringLiteral("全部");
    case HistoryOutcomeFilter::succeeded:
        return QStringLiteral("成功");
    case HistoryOutcomeFilter::failed:
        return QStringLiteral("失败");
    }
    return {};
}

bool LibraryTexts::isFiltering(const DownloadFileFilter& filter)
{
    return !filter.searchText.trimmed().isEmpty() || filter.category.has_value() ||
           filter.presence != DownloadFilePresenceFilter::current;
}

bool LibraryTexts::isFiltering(const HistoryFilter& filter)
{
    return !filter.searchText.isEmpty() || filter.outcome != HistoryOutcomeFilter::all || filter.category.has_value() ||
           filter.operationKind.has_value();
}

std::optional<QString> LibraryTexts::sizeText(const std::optional<quint64>& size)
{
    if (!size)
        return std::nullopt;
    constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
    return QLocale().formattedDataSize(qint64(std::min(*size, largest)), 1, QLocale::DataSizeSIFormat);
}

QString LibraryTexts::dateTimeText(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString LibraryTexts::presenceText(const IndexedDownloadFile& file)
{
    return file.isPresent ? QStringLiteral("当前存在") : QStringLiteral("已移出或删除");
}

QString LibraryTexts::outcomeText(const OperationRecord& record)
{
    return record.succeeded ? QStringLiteral("成功") : QStringLiteral("失败");
}

QString LibraryTexts::accessibleName(const IndexedDownloadFile& file)
{
    return file.fileName + u'，' + displayName(file.fileCategory) + u'，' + presenceText(file);
}

QString LibraryTexts::accessibleName(const OperationRecord& record)
{
    return record.fileName + u'，' + displayName(record.fileCategory) + u'，' +
           (record.succeeded ? QStringLiteral("整理成功") : QStringLiteral("整理失败"));
}

QString LibraryTexts::accessibleHint(const IndexedDownloadFile&)
{
    return QStringLiteral("双击或执行“在访达中显示”可打开文件位置");
}

QString LibraryTexts::accessibleHint(const OperationRecord&)
{
    return QStringLiteral("双击或执行“在访达中显示”可打开文件所在位置");
}

QString LibraryTexts::hint(LibraryQueryScope scope, bool companionReady)
{
    if (companionReady)
        return QStringLiteral("双击在访达中显示；右键可添加到") + QStringLiteral("Stowly") + u'。';
    return scope == LibraryQueryScope::files ? QStringLiteral("只读索引整个下载目录；暂停自动整理不会暂停索引。")
                                             : QStringLiteral("双击任一记录可在访达中显示文件");
}

} // namespace quorvel
