#include "platform/gtk/print/PageGeometry.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdint>

namespace corvane::platform::gtk {

namespace {

// Sheets whose sizes in millimetres round away from their usual point sizes.
struct TKnownPaper {
    int WidthMm, HeightMm;
    double Width, Height;
};
constexpr TKnownPaper KnownPapers[] = {{210, 297, 595, 842}, {216, 279, 612, 792}, {216, 356, 612, 1008}};

double MmToPoints(int mm) { return std::round(mm * 72 / 25.4); }

}  // namespace

TPageGeometry TPageGeometry::Turned(TPrintOrientation orientation) const {
    if (orientation == TPrintOrientation::Portrait) return *this;
    // Turned a quarter counter-clockwise: the left edge comes to the bottom.
    return {Height, Width, Top, Right, Bottom, Left};
}

TPageGeometry LocalePaper() {
    // Only the paper category, so that LANG=C.UTF-8 with LC_PAPER=en_US.UTF-8
    // gives Letter; an unknown locale falls back to the C locale's paper.
    locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) locale = newlocale(LC_PAPER_MASK, "C", static_cast<locale_t>(nullptr));
    const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    freelocale(locale);
    for (const TKnownPaper& paper : KnownPapers)
        if (paper.WidthMm == width && paper.HeightMm == height) return {paper.Width, paper.Height};
    if (width <= 0 || height <= 0) return {KnownPapers[0].Width, KnownPapers[0].Height};
    return {MmToPoints(width), MmToPoints(height)};
}

}  // namespace corvane::platform::gtk
