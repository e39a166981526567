#pragma once
// Form3, the about form: the maker, the version, the contact address, three
// web links, the credits and, at the end of a run, an Exit button. A thin
// view over AboutLinks and the about texts; each show after a close creates
// the window afresh.
#include <functional>
#include <memory>
#include <string>

namespace kestrine {

class Form3 {
public:
    struct Actions {
        std::function<void()> exit;                     // Command1 "Exit": the program ends
        std::function<void(const std::wstring&)> open;  // a link or the donation picture: opens the address
        std::function<void()> credits;                  // Command2 "Credits": the credits message
        std::function<void()> closed;                   // the window was closed (unloaded)
    };

    explicit Form3(Actions actions);  // created hidden, links dark blue and bold
    ~Form3();
    Form3(const Form3&) = delete;
    Form3& operator=(const Form3&) = delete;

    void SetExitButtonVisible(bool visible);
    void Show();
    bool IsOpen() const;  // false once the window has been closed
    void* Handle() const;

    struct Window;

private:
    std::unique_ptr<Window> window_;
};

}  // namespace kestrine
