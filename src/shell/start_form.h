#pragma once
// Form1, the start form: Start, Update and Exit. The window itself lives in
// start_form.cpp; callers see only what the form does.
#include <functional>
#include <memory>

namespace kestrine {

class Form1 {
public:
    struct Actions {
        std::function<void()> start;   // Command1 "Start"
        std::function<void()> update;  // Command2 "Update"
        std::function<void()> exit;    // Command3 "Exit" and the close box
    };

    explicit Form1(Actions actions);
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    void Show();
    void Hide();

    struct Window;

private:
    std::unique_ptr<Window> window_;
};

}  // namespace kestrine
