#pragma once

#include "records/HistoryClassification.h"

#include <QString>
#include <QStringView>

namespace quorvel {

// Derives a category from a file name alone; the file is never opened. These rules are
// classifier version 1, which the history database stores beside every category.
class FileTypeClassifier
{
public:
    static constexpr int version = 1;

    // Only the last path component is used.
    [[nodiscard]] static HistoryFileCategory category(QStringView fileName);

    // Lower-cased text after the last "." of the last component; empty when there is none, when
    // the name ends in ".", or when the only "." is the leading one of a hidden name (".bashrc").
    [[nodiscard]] static QString extension(QStringView fileName);
};

} // namespace quorvel
