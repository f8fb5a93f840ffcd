/*
 * Declares a feature row whose content is chosen by an availability kind instead of being passed
 * in as text.
 */
#pragma once

#include "services/StowlyIntegrationAvailability.h"
#include "ui/StowlyFeatureRow.h"

namespace quorvel {

// Whether the companion is connected, with what to do about it.
class StowlyIntegrationStatusRow : public StowlyFeatureRow
{
    Q_OBJECT

public:
    explicit StowlyIntegrationStatusRow(const StowlyIntegrationAvailability& availability, QWidget* parent = nullptr);

    void setAvailability(const StowlyIntegrationAvailability& availability);

    // Public and static, so the wording and symbol for a kind can be had without building a
    // widget.
    [[nodiscard]] static QString titleFor(StowlyIntegrationAvailability::Kind kind);
    [[nodiscard]] static QString detailFor(StowlyIntegrationAvailability::Kind kind);
    [[nodiscard]] static QString symbolFor(StowlyIntegrationAvailability::Kind kind);
};

} // namespace quorvel
