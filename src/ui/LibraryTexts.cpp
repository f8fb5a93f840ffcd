/*
 * Turns query settings, file entries and operation records into the translated words of the
 * activity browser, and tells whether a filter differs from its neutral setting. The methods are
 * static and keep no state, so a result depends on the arguments, the installed translation and,
 * for sizes and dates, the default locale and time zone.
 */
#include "ui/LibraryTexts.h"

#include <QLocale>

#include <limits>

namespace quorvel {

QString LibraryTexts::text(LibraryQueryScope scope)
{
    return scope == LibraryQueryScope::files ? tr("下载文件") : tr("整理记录");
}

QString LibraryTexts::text(DownloadFilePresenceFilter presence)
{
    switch (presence) {
    case DownloadFilePresenceFilter::current:
        return tr("当前文件");
    case DownloadFilePresenceFilter::unavailable:
        return tr("已移出或删除");
    case DownloadFilePresenceFilter::all:
        return tr("全部文件");
    }
    // Reached only by a value outside the listed enumerators, which yields an empty text.
    return {};
}

QString LibraryTexts::text(DownloadFileModificationSortOrder order)
{
    return order == DownloadFileModificationSortOrder::newestFirst ? tr("最新修改") : tr("最早修改");
}

QString LibraryTexts::text(HistoryOutcomeFilter outcome)
{
    switch (outcome) {
    case HistoryOutcomeFilter::all:
        return tr("全部");
    case HistoryOutcomeFilter::succeeded:
        return tr("成功");
    case HistoryOutcomeFilter::failed:
        return tr("失败");
    }
    return {};
}

// The neutral presence is current, so asking for all files counts as filtering too.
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
    // The locale call takes a signed size, so anything above 2^63 - 1 is capped first; a plain
    // cast could turn it negative. With SI units and one decimal, 1500000 bytes read as 1.5 MB in
    // an English locale.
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
    return file.isPresent ? tr("当前存在") : tr("已移出或删除");
}

QString LibraryTexts::outcomeText(const OperationRecord& record)
{
    return record.succeeded ? tr("成功") : tr("失败");
}

QString LibraryTexts::accessibleName(const IndexedDownloadFile& file)
{
    // The three-argument arg fills the places in one pass, so a file name that itself contains %2
    // stays as it is.
    return tr("%1，%2，%3").arg(file.fileName, displayName(file.fileCategory), presenceText(file));
}

QString LibraryTexts::accessibleName(const OperationRecord& record)
{
    return tr("%1，%2，%3")
        .arg(record.fileName, displayName(record.fileCategory), record.succeeded ? tr("整理成功") : tr("整理失败"));
}

QString LibraryTexts::accessibleHint(const IndexedDownloadFile&)
{
    return tr("双击或执行“在访达中显示”可打开文件位置");
}

QString LibraryTexts::accessibleHint(const OperationRecord&)
{
    return tr("双击或执行“在访达中显示”可打开文件所在位置");
}

QString LibraryTexts::hint(LibraryQueryScope scope, bool companionReady)
{
    // A ready companion takes precedence, and the scope then makes no difference.
    if (companionReady)
        return tr("双击在访达中显示；右键可添加到%1。").arg(QStringLiteral("Stowly"));
    return scope == LibraryQueryScope::files ? tr("只读索引整个下载目录；暂停自动整理不会暂停索引。")
                                             : tr("双击任一记录可在访达中显示文件");
}

} // namespace quorvel
