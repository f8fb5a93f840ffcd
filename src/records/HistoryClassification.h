#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace quorvel {

// The vocabularies of history and index records. Raw texts are what databases, the metadata file
// and exports store; they never change. Parsing is exact and case-sensitive.

enum class HistoryFileCategory {
    document,
    image,
    audio,
    video,
    archive,
    diskImage,
    application,
    code,
    font,
    data,
    other,
    unknown,
};

enum class HistoryOperationTrigger {
    automaticDownload,
    manualTopLevel,
    manualDeep,
    scheduledMigration,
    legacyImport,
};

enum class HistoryOperationKind {
    fileMove,
    managedFolderMigration,
    // A filing taken back: the item went from the record's source (its day folder) to its
    // destination (where it came from). Never taken back itself.
    undoFiling,
};

// Every case in the order in which they are offered.
inline constexpr std::array allHistoryFileCategories{
    HistoryFileCategory::document,    HistoryFileCategory::image,   HistoryFileCategory::audio,
    HistoryFileCategory::video,       HistoryFileCategory::archive, HistoryFileCategory::diskImage,
    HistoryFileCategory::application, HistoryFileCategory::code,    HistoryFileCategory::font,
    HistoryFileCategory::data,        HistoryFileCategory::other,   HistoryFileCategory::unknown,
};
inline constexpr std::array allHistoryOperationTriggers{
    HistoryOperationTrigger::automaticDownload, HistoryOperationTrigger::manualTopLevel,
    HistoryOperationTrigger::manualDeep,        HistoryOperationTrigger::scheduledMigration,
    HistoryOperationTrigger::legacyImport,
};
inline constexpr std::array allHistoryOperationKinds{
    HistoryOperationKind::fileMove,
    HistoryOperationKind::managedFolderMigration,
    HistoryOperationKind::undoFiling,
};

[[nodiscard]] QString rawValue(HistoryFileCategory category);
[[nodiscard]] QString rawValue(HistoryOperationTrigger trigger);
[[nodiscard]] QString rawValue(HistoryOperationKind kind);

[[nodiscard]] QString displayName(HistoryFileCategory category);
[[nodiscard]] QString displayName(HistoryOperationTrigger trigger);
[[nodiscard]] QString displayName(HistoryOperationKind kind);
// The name as written, whatever the desktop's language: exported records keep it.
[[nodiscard]] QString writtenName(HistoryFileCategory category);
[[nodiscard]] QString writtenName(HistoryOperationTrigger trigger);
// Symbol name shown beside a category; the interface maps it to an icon of the theme.
[[nodiscard]] QString systemImage(HistoryFileCategory category);

[[nodiscard]] std::optional<HistoryFileCategory> historyFileCategory(QStringView rawValue);
[[nodiscard]] std::optional<HistoryOperationTrigger> historyOperationTrigger(QStringView rawValue);
[[nodiscard]] std::optional<HistoryOperationKind> historyOperationKind(QStringView rawValue);

} // namespace quorvel
