// The about form's data and link logic, in-process.
#include "shell/about_form_model.h"

#include <gtest/gtest.h>

#include "core/settings.h"

namespace kestrine {
namespace {

// Look gives a link's colour and boldness in one LinkLook, so each check here compares both at
// once. The checks start after Opened(), which sets the two links to the same look.
TEST(AboutLinks, OpenDarkBlueAndBold) {
    AboutLinks links;
    links.Opened();
    EXPECT_EQ(links.Look(AboutElement::Label5), (LinkLook{LinkColour::DarkBlue, true}));
    EXPECT_EQ(links.Look(AboutElement::Label8), (LinkLook{LinkColour::DarkBlue, true}));
}

// Red is sticky: moving from Label5 straight to Label8 leaves both red, and reaching the
// background resets both links together. They turn Blue then, not the DarkBlue they opened with,
// so the two blues are separate states.
TEST(AboutLinks, HoverTurnsThatLinkRedAndTheBackgroundBothBlue) {
    AboutLinks links;
    links.Opened();
    links.MouseMovedOver(AboutElement::Label5);
    EXPECT_EQ(links.Look(AboutElement::Label5).colour, LinkColour::Red);
    EXPECT_EQ(links.Look(AboutElement::Label8).colour, LinkColour::DarkBlue);
    links.MouseMovedOver(AboutElement::Label8);
    EXPECT_EQ(links.Look(AboutElement::Label5).colour, LinkColour::Red);  // stays until the background
    EXPECT_EQ(links.Look(AboutElement::Label8).colour, LinkColour::Red);
    links.MouseMovedOver(AboutElement::OtherLabel);  // another label is not the background
    links.MouseMovedOver(AboutElement::Picture1);
    EXPECT_EQ(links.Look(AboutElement::Label8).colour, LinkColour::Red);
    links.MouseMovedOver(AboutElement::Background);
    EXPECT_EQ(links.Look(AboutElement::Label5).colour, LinkColour::Blue);
    EXPECT_EQ(links.Look(AboutElement::Label8).colour, LinkColour::Blue);
    // Reopening shows dark blue again.
    links.Opened();
    EXPECT_EQ(links.Look(AboutElement::Label5).colour, LinkColour::DarkBlue);
}

// Boldness is kept per link, so pressing Label8 leaves Label5 bold. The last press, on Picture1,
// has no release after it: the picture is not one of the links, and Label5 must stay bold while
// the button is down.
TEST(AboutLinks, PressingUnboldsAndReleasingBoldsAgain) {
    AboutLinks links;
    links.Opened();
    links.ButtonPressedOn(AboutElement::Label8);
    EXPECT_FALSE(links.Look(AboutElement::Label8).bold);
    EXPECT_TRUE(links.Look(AboutElement::Label5).bold);
    links.ButtonReleasedOn(AboutElement::Label8);
    EXPECT_TRUE(links.Look(AboutElement::Label8).bold);
    links.ButtonPressedOn(AboutElement::Picture1);
    EXPECT_TRUE(links.Look(AboutElement::Label5).bold);
}

// Both links and the picture lead to an address. The other two elements give an empty string,
// which is how a click that opens nothing is told apart.
TEST(AboutForm, ClicksOpenTheThreeAddressesOnly) {
    EXPECT_EQ(AddressOpenedBy(AboutElement::Label5), settings::HomepageUrl);
    EXPECT_EQ(AddressOpenedBy(AboutElement::Label8), settings::ForumsUrl);
    EXPECT_EQ(AddressOpenedBy(AboutElement::Picture1), settings::DonationUrl);
    EXPECT_EQ(AddressOpenedBy(AboutElement::OtherLabel), L"");
    EXPECT_EQ(AddressOpenedBy(AboutElement::Background), L"");
}

// The text is split at each CR LF, and the piece after the last one counts as a line too. Eight
// lines therefore mean seven breaks, and a CR LF at the very end would add a ninth, empty line.
TEST(AboutForm, CreditsHaveEightLinesTwoOfThemEmpty) {
    const std::wstring text = CreditsText();
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
    // The count is asserted, not just expected, because the checks below index up to lines[7].
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], L"Credits go to :");
    EXPECT_EQ(lines[1], L"");
    EXPECT_EQ(lines[2], settings::CreditNames[0]);
    EXPECT_EQ(lines[3], settings::CreditNames[1]);
    EXPECT_EQ(lines[4], settings::CreditNames[2]);
    EXPECT_EQ(lines[5], L"Lots More...");
    EXPECT_EQ(lines[6], L"");
    EXPECT_EQ(lines[7], L"Thank you for supporting me.");
    // "Credits go to :" has 15 characters at 0 to 14, so its CR is at 15 and the LF at 16. A bare
    // LF would be found at 15.
    EXPECT_EQ(text.find(L'\n', 0), 16u);  // CR LF, never a bare LF
}

// Red sits in the lowest byte and blue in the third, so swapping the byte order would turn Red
// into Blue and fail both of those checks.
TEST(AboutForm, ColoursAreTheFormsRgbValues) {
    EXPECT_EQ(ColourValue(LinkColour::DarkBlue), 0x00C00000ul);  // RGB 0, 0, 192 as 0x00BBGGRR
    EXPECT_EQ(ColourValue(LinkColour::Red), 0x000000FFul);
    EXPECT_EQ(ColourValue(LinkColour::Blue), 0x00FF0000ul);
}

}  // namespace
}  // namespace kestrine
