/*
 * Declares a row widget whose symbol and two texts can be replaced after construction.
 */
#pragma once

#include <QWidget>

namespace quorvel {

class SymbolView;
class ThemedLabel;

// A row of the companion tab: symbol, title over description.
class StowlyFeatureRow : public QWidget
{
    Q_OBJECT

public:
    StowlyFeatureRow(const QString& title, const QString& description, const QString& systemImage,
                     QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& description, const QString& systemImage);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString description() const;
    [[nodiscard]] QString systemImage() const;

private:
    // The row is the Qt parent of these three and deletes them with itself, so no destructor is
    // needed here.
    SymbolView* m_symbol;
    ThemedLabel* m_title;
    ThemedLabel* m_description;
};

} // namespace quorvel
