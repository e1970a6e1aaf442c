#pragma once

#include "platform/Window.h"

#include <bitset>
#include <string>
#include <vector>

namespace corvane::platform {

// The 22 file-dialog option flags, by ordinal ("ofReadOnly" is 0, "ofForceShowHidden" 21).
using TOpenOptions = std::bitset<22>;

struct TFileDialogRequest {
    bool Save = false;
    std::string Title;
    std::string FileName;
    std::string DefaultExt;
    std::string Filter;   // "description|pattern|description|pattern..."
    int FilterIndex = 1;  // from 1
    TOpenOptions Options;
};

struct TFileDialogResult {
    bool Confirmed = false;
    std::vector<std::string> Files;
    std::string FileName;
};

enum class TAlertStyle { Default, Warning, Informational, Critical };

struct TAlertRequest {
    std::string MessageText;      // the headline
    std::string InformativeText;  // the body
    TAlertStyle Style = TAlertStyle::Default;
    bool ShowsSuppressionButton = false;
    std::string SuppressionTitle;
    bool SuppressionChecked = false;
    std::vector<std::string> Buttons;  // none: one default button
};

struct TAlertResult {
    int ResponseCode = 1000;  // 1000 for the first button, 1001 for the second...
    bool SuppressionChecked = false;
};

// Modal dialogs; each returns when the user has closed it. Main thread only.
class IDialogs {
public:
    virtual ~IDialogs() = default;
    virtual TFileDialogResult RunFileDialog(const TFileDialogRequest& request, const IWindow* parent) = 0;
    virtual TAlertResult RunAlert(const TAlertRequest& request, const IWindow* parent) = 0;
};

// The installed dialogs (platform/Platform.h); throws std::logic_error when
// none are.
IDialogs& Dialogs();

}  // namespace corvane::platform
