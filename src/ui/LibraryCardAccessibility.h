#pragma once

namespace quorvel {

// How assistive technology reads the browser's lists: each card is one list item named and
// described by its model, offering the card's named actions.
class LibraryCardAccessibility
{
public:
    // Installs the interface factory once.
    static void install();
};

} // namespace quorvel
