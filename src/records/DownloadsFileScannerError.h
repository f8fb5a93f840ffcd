#pragma once

#include <QCoreApplication>
#include <QString>

namespace quorvel {

// Why a scan of the Downloads tree produced no list. A scan never returns a partial list.
struct DownloadsFileScannerError
{
    enum class Kind {
        unableToEnumerate, // the root itself could not be listed
        incompleteScan,    // an item or folder in the tree could not be read
    };

    Kind kind = Kind::unableToEnumerate;
    QString path;   // the root (unableToEnumerate) or the failing item
    QString detail; // the reason (incompleteScan only)

    static DownloadsFileScannerError unableToEnumerate(QString root)
    {
        return {Kind::unableToEnumerate, std::move(root), {}};
    }
    static DownloadsFileScannerError incompleteScan(QString item, QString detail)
    {
        return {Kind::incompleteScan, std::move(item), std::move(detail)};
    }

    [[nodiscard]] QString description() const
    {
        if (kind == Kind::unableToEnumerate)
            return QCoreApplication::translate("DownloadsFileScannerError", "无法递归扫描下载目录：") + path;
        return QCoreApplication::translate("DownloadsFileScannerError", "下载目录扫描未完成（%1）：").arg(path) +
               detail;
    }

    friend bool operator==(const DownloadsFileScannerError&, const DownloadsFileScannerError&) = default;
};

} // namespace quorvel
