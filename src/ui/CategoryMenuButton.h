#pragma once

#include "records/HistoryClassification.h"
#include "ui/FilterMenuButton.h"

#include <functional>
#include <optional>

namespace quorvel {

// The category filter: every category by name and symbol, or "全部类型" for none.
class CategoryMenuButton : public FilterMenuButton
{
    Q_OBJECT

public:
    using OnSelect = std::function<void(std::optional<HistoryFileCategory>)>;

    explicit CategoryMenuButton(OnSelect onSelect, QWidget* parent = nullptr);

    void setSelected(std::optional<HistoryFileCategory> category);

private:
    OnSelect m_onSelect;
};

} // namespace quorvel
