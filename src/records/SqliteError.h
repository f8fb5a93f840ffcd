#pragma once

#include <QCoreApplication>
#include <QString>

namespace quorvel {

// A failed SQLite call: the result code and the connection's message ("未知错误" when it gave none).
struct SqliteError
{
    int code = 0;
    QString message;

    // The text used when SQLite reports no message of its own.
    static QString unknownMessage() { return QCoreApplication::translate("SqliteError", "未知错误"); }

    friend bool operator==(const SqliteError&, const SqliteError&) = default;
};

} // namespace quorvel
