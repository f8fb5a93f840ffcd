#include "records/HistoryClassification.h"

namespace quorvel {

namespace {

struct CategoryTexts
{
    QStringView raw;
    QStringView display;
    QStringView image;
};

// Indexed by HistoryFileCategory.
constexpr CategoryTexts categoryTexts[] = {
    {u"document", u"文档", u"doc.text"},
    {u"image", u"图片", u"photo"},
    {u"audio", u"音频", u"waveform"},
    {u"video", u"视频", u"film"},
    {u"archive", u"压缩包", u"archivebox"},
    {u"disk_image", u"磁盘映像", u"opticaldiscdrive"},
    {u"application", u"应用与安装包", u"app.dashed"},
    {u"code", u"代码", u"chevron.left.forwardslash.chevron.right"},
    {u"font", u"字体", u"textformat"},
    {u"data", u"数据", u"tablecells"},
    {u"other", u"其他", u"doc"},
    {u"unknown", u"未知", u"questionmark.square.dashed"},
};
static_assert(std::size(categoryTexts) == allHistoryFileCategories.size());

struct TriggerTexts
{
    QStringView raw;
    QStringView display;
};

// Indexed by HistoryOperationTrigger.
constexpr TriggerTexts triggerTexts[] = {
    {u"automatic_download", u"自动整理"},  {u"manual_top_level", u"手动整理"}, {u"manual_deep", u"深度整理"},
    {u"scheduled_migration", u"目录迁移"}, {u"legacy_import", u"旧版记录"},
};
static_assert(std::size(triggerTexts) == allHistoryOperationTriggers.size());

// Indexed by HistoryOperationKind.
struct KindTexts
{
    QStringView raw;
    QStringView display;
};

constexpr KindTexts kindTexts[] = {
    {u"file_move", u"整理文件"},
    {u"managed_folder_migration", u"目录迁移"},
    {u"undo_filing", u"撤销整理"},
};
static_assert(std::size(kindTexts) == allHistoryOperationKinds.size());

template <typename Enum> constexpr std::size_t indexOf(Enum value)
{
    return static_cast<std::size_t>(value);
}

} // namespace

QString rawValue(HistoryFileCategory category)
{
    return categoryTexts[indexOf(category)].raw.toString();
}

QString rawValue(HistoryOperationTrigger trigger)
{
    return triggerTexts[indexOf(trigger)].raw.toString();
}

QString rawValue(HistoryOperationKind kind)
{
    return kindTexts[indexOf(kind)].raw.toString();
}

QString displayName(HistoryFileCategory category)
{
    return categoryTexts[indexOf(category)].display.toString();
}

QString displayName(HistoryOperationTrigger trigger)
{
    return triggerTexts[indexOf(trigger)].display.toString();
}

QString displayName(HistoryOperationKind kind)
{
    return kindTexts[indexOf(kind)].display.toString();
}

QString systemImage(HistoryFileCategory category)
{
    return categoryTexts[indexOf(category)].image.toString();
}

std::optional<HistoryFileCategory> historyFileCategory(QStringView rawValue)
{
    for (HistoryFileCategory category : allHistoryFileCategories) {
        if (categoryTexts[indexOf(category)].raw == rawValue)
            return category;
    }
    return std::nullopt;
}

std::optional<HistoryOperationTrigger> historyOperationTrigger(QStringView rawValue)
{
    for (HistoryOperationTrigger trigger : allHistoryOperationTriggers) {
        if (triggerTexts[indexOf(trigger)].raw == rawValue)
            return trigger;
    }
    return std::nullopt;
}

std::optional<HistoryOperationKind> historyOperationKind(QStringView rawValue)
{
    for (HistoryOperationKind kind : allHistoryOperationKinds) {
        if (kindTexts[indexOf(kind)].raw == rawValue)
            return kind;
    }
    return std::nullopt;
}

} // namespace quorvel
