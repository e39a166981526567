#pragma once
// Form2, the report form. For now an empty window with its caption; the scan
// control fills it.
#include <functional>
#include <memory>

namespace kestrine {

class Form2 {
public:
    struct Actions {
        std::function<void()> closed;  // the close box
    };

    explicit Form2(Actions actions);  // created hidden
    ~Form2();
    Form2(const Form2&) = delete;
    Form2& operator=(const Form2&) = delete;

    void Show();

    struct Window;

private:
    std::unique_ptr<Window> window_;
};

}  // namespace kestrine
