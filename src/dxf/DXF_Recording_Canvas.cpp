// The recording canvas: every call is kept with the pen, font height and orientation of its
// moment. Text is measured without a font, half the height per character, so that layouts
// checked in tests do not depend on the fonts installed.
#include "dxf/DXF_Recording_Canvas.h"

namespace vm::dxf {

void DXF_Recording_Canvas::add(Op OP, std::vector<ScreenPoint> PTS)
{
    if (Leaving_Out() && OP != Op::Move_To)
        return;
    CALLS.push_back({OP, std::move(PTS), pen_, {}, font_height_, orientation_});
}

int DXF_Recording_Canvas::Text_Width(std::string_view TEXT)
{
    int chars = 0;
    for (char c : TEXT)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++chars;
    return chars * font_height_ / 2;
}

void DXF_Recording_Canvas::Text_Out(ScreenPoint P, std::string_view TEXT)
{
    if (Leaving_Out())
        return;
    add(Op::Text_Out, {P});
    CALLS.back().PEN = font_colour_;
    CALLS.back().TEXT = std::string(TEXT);
}

std::vector<DXF_Recording_Canvas::Call> DXF_Recording_Canvas::Of(Op OP) const
{
    std::vector<Call> out;
    for (const auto& c : CALLS)
        if (c.OP == OP)
            out.push_back(c);
    return out;
}

} // namespace vm::dxf
