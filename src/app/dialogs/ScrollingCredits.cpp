// The scrolling credits without a window: line markup, line positions and the scroll step.

#include "app/dialogs/ScrollingCredits.h"

#include "base/NumberFormat.h"

#include <algorithm>

namespace vm {

namespace {

constexpr std::string_view kLinkStart = "https://";

} // namespace

// Example: "  #Vornakel Max " gives Bold with text "Vornakel Max". An unknown first character
// leaves Plain and keeps that character in the text.
TCreditLine ParseCreditLine(std::string_view stored)
{
    std::string_view text = TrimText(stored);
    TCreditLine line;
    if (!text.empty()) {
        switch (text.front()) {
        case '#':
            line.Style = TCreditStyle::Bold;
            break;
        case '@':
            line.Style = TCreditStyle::Italic;
            break;
        case '$':
            line.Style = TCreditStyle::Blue;
            break;
        case '%':
            line.Style = TCreditStyle::Red;
            break;
        case '^':
            line.Style = TCreditStyle::Purple;
            break;
        case '&':
            line.Style = TCreditStyle::Green;
            break;
        default:
            break;
        }
        if (line.Style != TCreditStyle::Plain)
            text.remove_prefix(1);
    }
    line.Text = std::string(text);
    line.Link = text.starts_with(kLinkStart);
    return line;
}

TScrollingCredits::TScrollingCredits(std::vector<std::string> lines) : FLines(std::move(lines)) {}

void TScrollingCredits::Init(int height, int lineHeight)
{
    FHeight = std::max(height, 0);
    FLineHeight = std::max(lineHeight, 1);
    FNumLines = FHeight / FLineHeight;
    if (FOffset == -1)
        FOffset = FHeight;
}

void TScrollingCredits::Tick()
{
    const int last = static_cast<int>(FLines.size()) - 1;
    FOffset -= kStepSize;
    FStartLine = FOffset < 0 ? -FOffset / FLineHeight : 0;
    FEndLine = std::min(FStartLine + FNumLines + 1, last);
    if (FStartLine > last)
        FOffset = FHeight;
}

// Example with offset 100 and line height 15: y 130 gives 2, and y 90 gives -10/15 = 0.
void TScrollingCredits::MouseMove(int y)
{
    FActiveLine = (y - FOffset) / FLineHeight;
}

bool TScrollingCredits::ActiveLineIsURL() const
{
    return FActiveLine > 0 && FActiveLine < static_cast<int>(FLines.size()) &&
           FLines[static_cast<std::size_t>(FActiveLine)].starts_with(kLinkStart);
}

std::string TScrollingCredits::ActiveLineText() const
{
    if (FActiveLine < 0 || FActiveLine >= static_cast<int>(FLines.size()))
        return {};
    return FLines[static_cast<std::size_t>(FActiveLine)];
}

} // namespace vm
