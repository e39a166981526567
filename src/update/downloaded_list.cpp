/*
 * Decides whether a downloaded body can become the stored list by parsing the exact bytes that
 * would be written.
 */
#include "update/downloaded_list.h"

#include "reflist/list_file.h"

namespace kestrine {

namespace {
// A list line ends at CR LF or a lone CR.
bool EndsWithLineBreak(std::string_view body) {
    if (body.empty()) return false;
    if (body.back() == '\r') return true;
    return body.size() >= 2 && body.back() == '\n' && body[body.size() - 2] == '\r';
}
}  // namespace

DownloadedList CheckDownloadedList(std::string_view body, const std::function<void()>& betweenLines) {
    DownloadedList out;
    if (body.empty() || body.size() > kMaxDownloadedListBytes) return out;
    // Two spare bytes leave room for the CR LF.
    out.stored.reserve(body.size() + 2);
    out.stored.assign(body.data(), body.size());
    if (!EndsWithLineBreak(body)) out.stored += "\r\n";
    // Parses the completed copy, not the body, so the check covers what gets stored.
    if (ParseReferenceList(out.stored, betweenLines).problem != ListProblem::None) {
        out.stored.clear();
        return out;
    }
    out.usable = true;
    return out;
}

}  // namespace kestrine
