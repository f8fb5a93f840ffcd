/*
 * Fills the filter menu with an entry for no category and one for each category. An entry only
 * calls the callback; the label changes when setSelected() is called, so a choice that is not
 * applied does not show as chosen.
 */
#include "ui/CategoryMenuButton.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QMenu>

namespace quorvel {

CategoryMenuButton::CategoryMenuButton(OnSelect onSelect, QWidget* parent)
    : FilterMenuButton(parent), m_onSelect(std::move(onSelect))
{
    const QColor color = Theme::from(palette()).primary;
    entries()->addAction(tr("全部类型"), this, [this] { m_onSelect(std::nullopt); });
    entries()->addSeparator();
    for (HistoryFileCategory category : allHistoryFileCategories)
        entries()->addAction(SymbolIcons::tintedIcon(systemImage(category), color), displayName(category), this,
                             [this, category] { m_onSelect(category); });
    // Gives the button its neutral label from the start.
    setSelected(std::nullopt);
}

void CategoryMenuButton::setSelected(std::optional<HistoryFileCategory> category)
{
    if (category)
        setLabel(displayName(*category), systemImage(*category));
    else
        setLabel(tr("文件类型"), QStringLiteral("line.3.horizontal.decrease.circle"));
}

} // namespace quorvel
