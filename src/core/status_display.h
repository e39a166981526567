#pragma once
// The report form's status displays as the cleaners see them: the two
// one-line picture boxes and the progress bar.
#include <string>

namespace kestrine {

class StatusDisplay {
public:
    virtual ~StatusDisplay() = default;
    // Each call clears the display and writes the line.
    virtual void SetScannedLine(const std::wstring& line) = 0;  // picScanned
    virtual void SetDoingLine(const std::wstring& line) = 0;    // picDo
    virtual void SetProgress(int percent) = 0;                  // ProgressBar1, 0 to 100
};

}  // namespace kestrine
