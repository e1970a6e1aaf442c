#pragma once

#include "platform/Window.h"

#include <string>
#include <utility>
#include <vector>

namespace corvane::platform {

// What an About box shows: artwork filling the client area, a product title,
// a notice line and rows of caption and value.
struct TAboutBoxContent {
    std::string Caption;
    TSize ClientSize;
    bool FixedBorder = true;
    std::string ArtworkPng;  // PNG bytes
    std::string Title;
    std::string Notice;
    std::vector<std::pair<std::string, std::string>> Rows;
    const IWindow* CenterOn = nullptr;  // null: centred on the screen
};

}  // namespace corvane::platform
