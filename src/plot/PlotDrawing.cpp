// Building the plot. The box the view is fitted to holds every shown station, the last one
// too, so a closing control far from the rest is in view. A block missing from the base
// drawing is added empty, so its inserts draw and save without failing. The BM and TBM blocks
// keep their scale factor of 1: their circles already follow the insert's scale of 6. A list
// that does not alternate stations and links is read without running past its end.
#include "plot/PlotDrawing.h"

#include "model/SurveyTools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vm::plot {

using dxf::Point3D;

namespace {

// Uses the adjusted coordinates: East becomes X, North becomes Y, and Z is always 0.
Point3D DrawingPoint(const TCalcStation& s)
{
    return {s.FAdjCoord.East, s.FAdjCoord.North, 0};
}

// Null-safe, so list slots that hold no station are treated as not shown.
bool Shown(const TCalcStation* s)
{
    return s && s->FFShowCoor;
}

void Widen(TStationBox& box, const Point3D& p)
{
    // The first point sets all four bounds; after that each bound only grows.
    if (!box.any) {
        box = {true, p.X, p.Y, p.X, p.Y};
        return;
    }
    box.minX = std::min(box.minX, p.X);
    box.maxX = std::max(box.maxX, p.X);
    box.minY = std::min(box.minY, p.Y);
    box.maxY = std::max(box.maxY, p.Y);
}

// The block of that name in the drawing's block list; an empty one is made when missing.
dxf::Block_* FindOrAddBlock(dxf::Entity_List& blocks, const char* name)
{
    // The scan considers only Block_ entities and returns the first whose name matches. A block
    // made here is placed at the origin and owned by `blocks`, so the returned raw pointer stays
    // valid for as long as that list lives.
    for (const auto& e : blocks.ENTITIES)
        if (auto* b = dynamic_cast<dxf::Block_*>(e.get()); b && b->NAME == name)
            return b;
    auto block = std::make_unique<dxf::Block_>(name, dxf::ORIGIN3D);
    dxf::Block_* raw = block.get();
    blocks.Add_Entity_To_List(std::move(block));
    return raw;
}

// Code points of UTF-8 text (continuation bytes are not counted).
std::size_t CodePoints(const std::string& s)
{
    // "é" is two bytes but one code point, because its second byte has the 10xxxxxx form.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

std::unique_ptr<dxf::DXF_Object> NewPlotDrawing()
{
    auto drawing = std::make_unique<dxf::DXF_Object>(kDrawingName);
    for (const char* name : {kLineLayer, kStationLayer}) {
        auto layer = std::make_unique<dxf::DXF_Layer>(name);
        layer->LAYER_COLINX = kLayerColour;
        drawing->Add_Layer(std::move(layer));
    }
    return drawing;
}

double LabelAngleDeg(bool showAngle, double adjAngleDeg, double forwardAziDeg)
{
    // When the angle is hidden, the label is set at 90 degrees.
    if (!showAngle)
        return 90;
    const double back = FindNextAzimuth(360, forwardAziDeg);
    double ang = FindNextAzimuth(360 - 0.5 * adjAngleDeg, back);
    // Results above 180 are folded back by subtracting 180, so 250 becomes 70.
    if (ang > 180)
        ang -= 180;
    return ang;
}

// The list is read as station, link, station at indices i, i+1 and i+2. Each shown station is
// joined to the station two slots on when that one is also shown. A line is red when both ends are
// fixed, and otherwise blue.
TStationBox AssignCalcListsToLines(dxf::DXF_Object& drawing, const TCalcList& list)
{
    TStationBox box;
    const std::int32_t count = list.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const TCalcStation* s = list.Station(i);
        if (!Shown(s))
            continue;
        Widen(box, DrawingPoint(*s));
        // Near the end there is no following station, but the station has already widened the box,
        // so the last one is still counted.
        if (i + 2 >= count)
            continue;
        const TCalcLink* link = list.Link(i + 1);
        const TCalcStation* next = list.Station(i + 2);
        if (!Shown(next))
            continue;
        auto line = std::make_unique<dxf::Line_>(DrawingPoint(*s), DrawingPoint(*next), 0);
        if (s->FFFixedCoordinate && next->FFFixedCoordinate) {
            line->SETCOLOUR(kRed);
        } else {
            line->SETCOLOUR(kBlue);
            if (link && link->FFFixedAzimuth)
                line->COLOUR = kRed; // red on screen, blue (5) in the file
        }
        drawing.Add_Entity_To_Layer(std::move(line), kLineLayer);
    }
    // With no shown station, the drawing's extents are left as they were.
    if (box.any) {
        drawing.EMAX.X = box.maxX;
        drawing.EMAX.Y = box.maxY;
        drawing.EMIN.X = box.minX;
        drawing.EMIN.Y = box.minY;
    }
    return box;
}

void AssignCalcListsToBenchmark(dxf::DXF_Object& drawing, const TCalcList& list)
{
    // Both blocks are found or made before the loop, so every insert below has a block to point
    // at.
    dxf::Entity_List& blocks = drawing.Create_Or_Find_Layer("0").Create_Or_Find_List_Type("Block_");
    dxf::Block_* bm = FindOrAddBlock(blocks, kBmBlock);
    dxf::Block_* tbm = FindOrAddBlock(blocks, kTbmBlock);

    const std::int32_t count = list.Count();
    const std::string* first = nullptr;   // name of item 0
    // `closing` stays null until index count − 3 is reached, so fixed stations before that index
    // are always labelled.
    const std::string* closing = nullptr; // name of item count - 3, once reached
    for (std::int32_t i = 0; i < count; ++i) {
        const TCalcStation* s = list.Station(i);
        if (!s)
            continue;
        if (i == 0)
            first = &s->FszStationName;
        if (i == count - 3)
            closing = &s->FszStationName;

        const TCalcLink* forward = i + 1 < count ? list.Link(i + 1) : nullptr;
        // The angle comes from the forward link's adjusted azimuth, or from 90 when there is no
        // forward link.
        const double ang = LabelAngleDeg(s->FFShowHozAng, s->FdAdjHozAng, forward ? forward->FdAdjAzi : 90.0);
        if (!s->FFShowCoor)
            continue;
        const Point3D p = DrawingPoint(*s);
        auto point = std::make_unique<dxf::Point_>(dxf::WCS_Z, p, 0);
        const bool fixed = s->FFFixedCoordinate;
        // A fixed station goes unlabelled only once the first and closing station names match.
        // With count 7, where stations sit at 0, 2, 4 and 6 and the names at 0 and 4 are equal,
        // fixed stations 4 and 6 get only a point, while a fixed station 0 is still labelled.
        const bool labelled = !fixed || !(first && closing && *first == *closing);
        point->SETCOLOUR(fixed ? kBlue : kPurple);
        if (labelled) {
            auto label =
                std::make_unique<dxf::Attrib_>(dxf::WCS_Z, p, p, s->FszStationName, fixed ? kBmBlock : kTbmBlock, 8, 0,
                                               fixed ? kBmTextHeight : kTbmTextHeight, 0);
            label->SETCOLOUR(fixed ? kBlue : kPurple);
            label->ROTATION = ang;
            label->HOR_ALIGN = 0;
            label->VER_ALIGN = dxf::VA_CENTER;
            std::vector<std::unique_ptr<dxf::Attrib_>> attribs;
            attribs.push_back(std::move(label));
            // The BM insert is never rotated; the TBM insert turns with the label angle. Both are
            // scaled by kSymbolScale on every axis.
            auto insert =
                std::make_unique<dxf::Insert_>(dxf::WCS_Z, p, Point3D{kSymbolScale, kSymbolScale, kSymbolScale},
                                               fixed ? 0.0 : ang, 0, std::move(attribs), fixed ? kBmBlock : kTbmBlock);
            insert->SETCOLOUR(kPurple);
            insert->BLOCKLIST = &blocks;
            insert->BLOCKPTR = fixed ? bm : tbm;
            drawing.Add_Entity_To_Layer(std::move(insert), kStationLayer);
        }
        // Every shown station gets a point, whether labelled or not.
        drawing.Add_Entity_To_Layer(std::move(point), kStationLayer);
    }
}

// Widens the current extents, so it must run after AssignCalcListsToLines. Each shown station adds
// kSymbolReach on every side. Then each label of each insert on the station layer adds the four
// corners of its estimated text box. With no shown station, nothing changes.
void AddLabelAllowance(dxf::DXF_Object& drawing, const TCalcList& list)
{
    // Symbols reach about one block unit from the station.
    constexpr double kSymbolReach = kSymbolScale;
    bool any = false;
    Point3D lo = drawing.EMIN, hi = drawing.EMAX;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (const TCalcStation* s = list.Station(i); Shown(s)) {
            any = true;
            dxf::min_bound(lo, {s->FAdjCoord.East - kSymbolReach, s->FAdjCoord.North - kSymbolReach, lo.Z});
            dxf::max_bound(hi, {s->FAdjCoord.East + kSymbolReach, s->FAdjCoord.North + kSymbolReach, hi.Z});
        }
    if (!any)
        return;
    for (const auto& layer : drawing.LAYER_LISTS) {
        if (layer->LAYER_NAME != kStationLayer)
            continue;
        for (const auto& entities : layer->ENTITY_LISTS)
            for (const auto& e : entities->ENTITIES) {
                const auto* insert = dynamic_cast<const dxf::Insert_*>(e.get());
                if (!insert)
                    continue;
                for (const auto& a : insert->ATTRIBS) {
                    const double r = a->ROTATION * std::numbers::pi / 180;
                    // The angle is measured clockwise from north. A rotation of 90 gives u = (1,
                    // 0), so the text reads eastward, and v = (0, 1).
                    const double ux = std::sin(r), uy = std::cos(r); // reading direction
                    const double vx = -uy, vy = ux;                  // across the text
                    // The estimated length grows with the text height and the number of code
                    // points, so multi-byte names are not overcounted.
                    const double len = kLabelGap + kLabelCharWidth * a->H * static_cast<double>(CodePoints(a->TEXTSTR));
                    for (const double along : {kLabelGap, len})
                        for (const double across : {-0.5 * a->H, 0.5 * a->H}) {
                            // Each corner is the alignment point moved `along` the reading
                            // direction and `across` by half the height to each side.
                            const Point3D c{a->ALIGN_PT.X + along * ux + across * vx,
                                            a->ALIGN_PT.Y + along * uy + across * vy, 0};
                            dxf::min_bound(lo, {c.X, c.Y, lo.Z});
                            dxf::max_bound(hi, {c.X, c.Y, hi.Z});
                        }
                }
            }
    }
    drawing.EMIN = lo;
    drawing.EMAX = hi;
}

} // namespace vm::plot
