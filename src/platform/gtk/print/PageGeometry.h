#pragma once

#include "platform/Printing.h"

namespace corvane::platform::gtk {

// A sheet and its printable area, in points, as the printer feeds it
// (portrait).
struct TPageGeometry {
    double Width = 0, Height = 0;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;  // margins

    // The same sheet turned for `orientation`: landscape swaps the sides.
    TPageGeometry Turned(TPrintOrientation orientation) const;
    double PrintableWidth() const { return Width - Left - Right; }
    double PrintableHeight() const { return Height - Top - Bottom; }
};

// The paper of the user's LC_PAPER locale, wholly printable. A4 is 595 x 842
// points, US Letter 612 x 792.
TPageGeometry LocalePaper();

}  // namespace corvane::platform::gtk
