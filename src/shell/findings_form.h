#pragma once
// The findings window of a check: one row per finding with a tick box (all
// ticked), its kind and its place, under the headings the report groups
// them by; "Remove Selected" hands the ticked ones on, "Close" (and Esc)
// closes. Modeless, over the report form.
#include <functional>
#include <memory>
#include <vector>

#include "core/finding_selection.h"

namespace kestrine {

class FindingsForm final {
public:
    // removeSelected: called with the ticked rows' keys after the window has closed.
    explicit FindingsForm(std::function<void(FindingSelection)> removeSelected);
    ~FindingsForm();
    FindingsForm(const FindingsForm&) = delete;
    FindingsForm& operator=(const FindingsForm&) = delete;

    // Shows these findings, every one ticked, over the owner window.
    void Show(void* owner, const std::vector<FindingGroup>& groups);
    void Close();

    struct Window;

private:
    std::unique_ptr<Window> window_;
};

}  // namespace kestrine
