#pragma once

class QWidget;

namespace quorvel {

// The accessibility interfaces of the views' own widgets: decorative widgets are hidden,
// combined elements read as one, today's rows offer their named actions.
class QuorvelAccessibility
{
public:
    // Installs the interface factory once; every widget that needs it calls this.
    static void install();
    // Hides a widget from accessibility and from keyboard focus.
    static void markDecorative(QWidget* widget);
    [[nodiscard]] static bool isDecorative(const QWidget* widget);
};

} // namespace quorvel
