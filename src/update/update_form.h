#pragma once
// Form4, the update form: the current and the available list number, the
// status, Check For Update and Download Update. A thin view over Updater;
// each show after a close creates the window afresh from its design content.
#include <functional>
#include <memory>
#include <string>

#include "update/update_view.h"

namespace kestrine {

class Form4 final : public UpdateView {
public:
    struct Actions {
        std::function<void()> opened;    // a fresh window was made (the form's load)
        std::function<void()> check;     // Command1 "Check For Update"
        std::function<void()> download;  // Command2 "Download Update"
    };

    explicit Form4(Actions actions);
    ~Form4() override;
    Form4(const Form4&) = delete;
    Form4& operator=(const Form4&) = delete;

    // Shows the form, making its window first when there is none.
    void Show();
    bool IsOpen() const;
    void* Handle() const;

    // UpdateView
    void SetStatus(const std::wstring& text) override;
    void SetCurrentNumber(const std::wstring& text) override;
    void SetAvailableNumber(const std::wstring& text) override;
    void SetCheckEnabled(bool enabled) override;
    void SetDownloadEnabled(bool enabled) override;
    void CloseForm() override;

    struct Window;

private:
    std::unique_ptr<Window> window_;
};

}  // namespace kestrine
