#pragma once
// The about form's (Form3's) data and the logic of its window, kept apart
// from the window so that tests drive it in-process.
#include <string>
#include <vector>

namespace kestrine {

// The elements of the about window that react to the mouse.
enum class AboutElement {
    Background,
    Label5,    // link "Visit the Kestrine Homepage"
    Label8,    // link "Visit the Kestrine forums by clicking."
    Picture1,  // donation button
    OtherLabel,
};

enum class LinkColour { DarkBlue, Red, Blue };

struct LinkLook {
    LinkColour colour = LinkColour::DarkBlue;
    bool bold = true;
    bool operator==(const LinkLook& other) const { return colour == other.colour && bold == other.bold; }
};

// The look of the two link labels from the window's opening to its closing.
class AboutLinks {
public:
    void Opened();                            // both dark blue and bold
    void MouseMovedOver(AboutElement where);  // a link turns red; the background turns both blue
    void ButtonPressedOn(AboutElement where); // a link stops being bold
    void ButtonReleasedOn(AboutElement where);// a link is bold again
    const LinkLook& Look(AboutElement link) const;  // Label5 or Label8

private:
    LinkLook* Link(AboutElement where);
    LinkLook label5_;
    LinkLook label8_;
};

// The web address a click on the element opens, or empty when a click there opens nothing.
std::wstring AddressOpenedBy(AboutElement element);

// The credits message: eight lines joined by CR LF.
std::wstring CreditsText();

// RGB values of the about window's colours, as 0x00BBGGRR.
inline constexpr unsigned long kDarkBlue = 0x00C00000;  // RGB 0, 0, 192
inline constexpr unsigned long kRed = 0x000000FF;       // RGB 255, 0, 0
inline constexpr unsigned long kBlue = 0x00FF0000;      // RGB 0, 0, 255
unsigned long ColourValue(LinkColour colour);

}  // namespace kestrine
