#pragma once
// The about box's scrolling credits without any window: the line markup and the scroll state.
// Everything is in pixels of the control; the line height is handed in, so the logic runs
// (and is tested) without fonts.

#include <string>
#include <string_view>
#include <vector>

namespace vm {

/// How a credit line is drawn; chosen by its first character.
enum class TCreditStyle {
    Plain,  ///< no prefix: black, regular; the first character stays in the text
    Bold,   ///< '#'
    Italic, ///< '@'
    Blue,   ///< '$'
    Red,    ///< '%'
    Purple, ///< '^'
    Green,  ///< '&'
};

struct TCreditLine {
    std::string Text; ///< blanks around and the prefix removed; empty lines draw nothing
    TCreditStyle Style = TCreditStyle::Plain;
    bool Link = false; ///< Text begins with "https://": drawn as a link
};

/// Markup of one stored line: surrounding blanks removed, then at most one prefix.
TCreditLine ParseCreditLine(std::string_view stored);

class TScrollingCredits {
  public:
    static constexpr int kStepSize = 1; ///< pixels per tick

    explicit TScrollingCredits(std::vector<std::string> lines = {});

    /// Fits the state to a control `height` pixels high with lines `lineHeight` pixels high
    /// (at least 1). The first call places the text just below the bottom edge; later calls
    /// keep the scroll position.
    void Init(int height, int lineHeight);

    /// One timer tick: moves the text up one step and works out the lines of the frame. After
    /// the last line has left at the top, the text starts again from the bottom edge.
    void Tick();

    /// The mouse is at `y`: the line under it, counted from the text's top (integer division
    /// truncating towards zero, so up to one line above line 0 still gives 0).
    void MouseMove(int y);
    /// True when the line under the mouse is a stored line (prefix and blanks included) that
    /// begins with "https://". Line 0 never counts.
    bool ActiveLineIsURL() const;
    /// The stored line under the mouse (the address to open when ActiveLineIsURL).
    std::string ActiveLineText() const;

    const std::vector<std::string>& Lines() const { return FLines; }
    int Offset() const { return FOffset; }       ///< top of line 0, pixels from the control's top
    int StartLine() const { return FStartLine; } ///< first line of the frame
    int EndLine() const { return FEndLine; }     ///< last line of the frame (may be < StartLine)
    int ActiveLine() const { return FActiveLine; }
    int LineHeight() const { return FLineHeight; }
    int NumLines() const { return FNumLines; } ///< whole lines that fit the height
    int LineTop(int i) const { return FLineHeight * i + FOffset; }

  private:
    std::vector<std::string> FLines;
    int FHeight = 0;
    int FLineHeight = 1;
    int FNumLines = 0;
    int FOffset = -1; // -1 until the first Init
    int FStartLine = 0;
    int FEndLine = -1;
    int FActiveLine = -1;
};

} // namespace vm
