/*
 * Keeps the colour and boldness of the two links and supplies the form's addresses, credits text
 * and colour values. Moves change only the colour, presses and releases only the boldness, so the
 * two never disturb each other.
 */
#include "shell/about_form_model.h"

#include "core/settings.h"

namespace kestrine {

void AboutLinks::Opened() {
    label5_ = LinkLook{};
    label8_ = LinkLook{};
}

LinkLook* AboutLinks::Link(AboutElement where) {
    if (where == AboutElement::Label5) return &label5_;
    if (where == AboutElement::Label8) return &label8_;
    return nullptr;
}

// Moving straight from Label5 to Label8 leaves both red until the background is crossed. Other
// labels and the picture change nothing. Dark blue lasts only until the first change and returns
// with Opened.
void AboutLinks::MouseMovedOver(AboutElement where) {
    if (LinkLook* link = Link(where)) {
        link->colour = LinkColour::Red;
    } else if (where == AboutElement::Background) {
        label5_.colour = LinkColour::Blue;
        label8_.colour = LinkColour::Blue;
    }
}

void AboutLinks::ButtonPressedOn(AboutElement where) {
    if (LinkLook* link = Link(where)) link->bold = false;
}

void AboutLinks::ButtonReleasedOn(AboutElement where) {
    if (LinkLook* link = Link(where)) link->bold = true;
}

// Anything other than Label8 gets Label5's look, so callers should pass only a link.
const LinkLook& AboutLinks::Look(AboutElement link) const { return link == AboutElement::Label8 ? label8_ : label5_; }

std::wstring AddressOpenedBy(AboutElement element) {
    switch (element) {
        case AboutElement::Label5: return settings::HomepageUrl;
        case AboutElement::Label8: return settings::ForumsUrl;
        case AboutElement::Picture1: return settings::DonationUrl;
        default: return std::wstring();
    }
}

std::wstring CreditsText() {
    std::wstring text = L"Credits go to :\r\n\r\n";
    for (const wchar_t* name : settings::CreditNames) {
        text += name;
        text += L"\r\n";
    }
    text += L"Lots More...\r\n\r\nThank you for supporting me.";
    return text;
}

unsigned long ColourValue(LinkColour colour) {
    switch (colour) {
        case LinkColour::Red: return kRed;
        case LinkColour::Blue: return kBlue;
        default: return kDarkBlue;
    }
}

}  // namespace kestrine
