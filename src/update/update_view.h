#pragma once
// What the update logic shows on the update form (Form4).
#include <string>

namespace kestrine {

class UpdateView {
public:
    virtual ~UpdateView() = default;
    virtual void SetStatus(const std::wstring& text) = 0;            // lblStatus
    virtual void SetCurrentNumber(const std::wstring& text) = 0;     // lblCurVersion
    virtual void SetAvailableNumber(const std::wstring& text) = 0;   // lblNewVersion
    virtual void SetCheckEnabled(bool enabled) = 0;                  // Command1 "Check For Update"
    virtual void SetDownloadEnabled(bool enabled) = 0;               // Command2 "Download Update"
    virtual void CloseForm() = 0;                                    // unloads the form
};

}  // namespace kestrine
