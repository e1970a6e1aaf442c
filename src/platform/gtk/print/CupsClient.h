#pragma once

#include "platform/gtk/print/PageGeometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform::gtk {

// The CUPS destinations as libcups' usual configuration (CUPS_SERVER,
// client.conf, lpoptions, PRINTER, LPDEST) finds them. Each call opens its own
// connection and gives up within seconds when the server does not answer.
struct TCupsDestinations {
    std::vector<std::string> Names;  // "queue" or "queue/instance"
    std::optional<std::string> Default;
};

// Nothing listed when CUPS cannot be reached.
TCupsDestinations ListCupsDestinations();

// The default media of a destination and its printable area; nothing when
// the destination or its media are unknown.
std::optional<TPageGeometry> CupsDefaultMedia(const std::string& name);

// Whether the destination can be reached now.
bool CupsDestinationExists(const std::string& name);

// Sends `pdf` as one job titled `title`; returns once CUPS has taken it.
// Throws std::runtime_error with CUPS' reason.
void SubmitCupsPdf(const std::string& name, const std::string& title, std::string_view pdf);

}  // namespace corvane::platform::gtk
