#include "shell/about_form_model.h"

#include "shell/settings.h"

namespace kestrine {

const std::vector<std::wstring>& ProtectedNames() {
    static const std::vector<std::wstring> names = {
        L"explorer.exe",  L"clspack.exe",  L"extrac32.exe", L"shell.dll",    L"shell32.dll",
        L"notepad.exe",   L"regedit.exe",  L"setdebug.exe", L"taskman.exe",  L"twunk_16.exe",
        L"twunk_32.exe",  L"actmovie.exe", L"append.exe",   L"alg.exe",      L"arp.exe",
        L"autochk.exe",   L"autoconv.exe", L"autodisk.dll", L"autoexec.nt",  L"autofmt.exe",
        L"autofln.exe",   L"autmgr32.exe", L"bootok.exe",   L"bootvrfy.exe", L"calc.exe",
        L"ciadv.exe",     L"charmap.exe",  L"chdsk.exe",    L"chkntfs.exe",  L"cleanmgr.exe",
        L"cmd.exe",       L"csrss.exe",    L"lsass.exe",    L"services.exe", L"winlogon.exe",
        L"svchost.exe",   L"smss.exe",     L"taskmgr.exe",  L"spoolsv.exe",  L"jview.exe",
        L"nvcpl.dll",     L"Perflib_Perfdata_2c0.dat",
    };
    return names;
}

AboutFormModel::AboutFormModel() : List2(ProtectedNames()) {}

void AboutLinks::Opened() {
    label5_ = LinkLook{};
    label8_ = LinkLook{};
}

LinkLook* AboutLinks::Link(AboutElement where) {
    if (where == AboutElement::Label5) return &label5_;
    if (where == AboutElement::Label8) return &label8_;
    return nullptr;
}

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
