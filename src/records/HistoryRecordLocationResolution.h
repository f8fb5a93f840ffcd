#pragma once

#include <QString>

namespace quorvel {

// Where the activity browser shows a history record: the item itself, or a folder to open.
struct HistoryRecordLocationResolution
{
    enum class Kind {
        revealItem,            // the item exists there and is not a folder: select it
        openRecordedDirectory, // the item is a folder, or the nearest surviving folder of its location
    };

    Kind kind = Kind::revealItem;
    QString path;

    static HistoryRecordLocationResolution revealItem(QString path) { return {Kind::revealItem, std::move(path)}; }
    static HistoryRecordLocationResolution openRecordedDirectory(QString path)
    {
        return {Kind::openRecordedDirectory, std::move(path)};
    }

    friend bool operator==(const HistoryRecordLocationResolution&, const HistoryRecordLocationResolution&) = default;
};

} // namespace quorvel
