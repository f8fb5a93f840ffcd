/*
 * Ties each history enum value to its stored text, its shown name and, for file categories, a
 * symbol name, using constant tables indexed by the enum's numeric value. Going from value to text
 * is a direct table access; going back walks the enum's list of cases and compares raw texts,
 * giving nothing when no entry matches. The display text serves twice: displayName() uses it as
 * the translation key, while writtenName() returns it untranslated.
 */
#include "records/HistoryClassification.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

// The display text is UTF-8 and doubles as the key for translation, so editing it detaches the row
// from translations made for the old wording.
struct CategoryTexts
{
    QStringView raw;
    const char* display;
    QStringView image;
};

// Indexed by HistoryFileCategory.
constexpr CategoryTexts categoryTexts[] = {
    {u"document", QT_TRANSLATE_NOOP("HistoryClassification", "文档"), u"doc.text"},
    {u"image", QT_TRANSLATE_NOOP("HistoryClassification", "图片"), u"photo"},
    {u"audio", QT_TRANSLATE_NOOP("HistoryClassification", "音频"), u"waveform"},
    {u"video", QT_TRANSLATE_NOOP("HistoryClassification", "视频"), u"film"},
    {u"archive", QT_TRANSLATE_NOOP("HistoryClassification", "压缩包"), u"archivebox"},
    {u"disk_image", QT_TRANSLATE_NOOP("HistoryClassification", "磁盘映像"), u"opticaldiscdrive"},
    {u"application", QT_TRANSLATE_NOOP("HistoryClassification", "应用与安装包"), u"app.dashed"},
    {u"code", QT_TRANSLATE_NOOP("HistoryClassification", "代码"), u"chevron.left.forwardslash.chevron.right"},
    {u"font", QT_TRANSLATE_NOOP("HistoryClassification", "字体"), u"textformat"},
    {u"data", QT_TRANSLATE_NOOP("HistoryClassification", "数据"), u"tablecells"},
    {u"other", QT_TRANSLATE_NOOP("HistoryClassification", "其他"), u"doc"},
    {u"unknown", QT_TRANSLATE_NOOP("HistoryClassification", "未知"), u"questionmark.square.dashed"},
};
// Catches a missing or surplus row but not a wrong order: two swapped rows still compile and
// exchange the texts of two categories. A new category needs its row at the position of its
// enumerator.
static_assert(std::size(categoryTexts) == allHistoryFileCategories.size());

struct TriggerTexts
{
    QStringView raw;
    const char* display;
};

// Indexed by HistoryOperationTrigger.
constexpr TriggerTexts triggerTexts[] = {
    {u"automatic_download", QT_TRANSLATE_NOOP("HistoryClassification", "自动整理")},
    {u"manual_top_level", QT_TRANSLATE_NOOP("HistoryClassification", "手动整理")},
    {u"manual_deep", QT_TRANSLATE_NOOP("HistoryClassification", "深度整理")},
    {u"scheduled_migration", QT_TRANSLATE_NOOP("HistoryClassification", "目录迁移")},
    {u"legacy_import", QT_TRANSLATE_NOOP("HistoryClassification", "旧版记录")},
};
static_assert(std::size(triggerTexts) == allHistoryOperationTriggers.size());

// Indexed by HistoryOperationKind.
struct KindTexts
{
    QStringView raw;
    const char* display;
};

// The folder migration row shares its display text with the scheduled_migration trigger, so a
// shown name does not tell a kind from a trigger; only the raw texts do.
constexpr KindTexts kindTexts[] = {
    {u"file_move", QT_TRANSLATE_NOOP("HistoryClassification", "整理文件")},
    {u"managed_folder_migration", QT_TRANSLATE_NOOP("HistoryClassification", "目录迁移")},
    {u"undo_filing", QT_TRANSLATE_NOOP("HistoryClassification", "撤销整理")},
};
static_assert(std::size(kindTexts) == allHistoryOperationKinds.size());

// There is no range check, so the value must be a real enumerator. For example, diskImage gives 5,
// which picks the "disk_image" row.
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

// The translation is looked up on each call, so the name follows the translators installed at that
// moment. The context string must equal the one in QT_TRANSLATE_NOOP, or the lookup falls back to
// the source text.
QString displayName(HistoryFileCategory category)
{
    return QCoreApplication::translate("HistoryClassification", categoryTexts[indexOf(category)].display);
}

QString displayName(HistoryOperationTrigger trigger)
{
    return QCoreApplication::translate("HistoryClassification", triggerTexts[indexOf(trigger)].display);
}

QString writtenName(HistoryFileCategory category)
{
    return QString::fromUtf8(categoryTexts[indexOf(category)].display);
}

QString writtenName(HistoryOperationTrigger trigger)
{
    return QString::fromUtf8(triggerTexts[indexOf(trigger)].display);
}

QString displayName(HistoryOperationKind kind)
{
    return QCoreApplication::translate("HistoryClassification", kindTexts[indexOf(kind)].display);
}

QString systemImage(HistoryFileCategory category)
{
    return categoryTexts[indexOf(category)].image.toString();
}

// An unrecognised text gives nothing rather than the unknown category, which is returned only for
// the stored text "unknown".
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
