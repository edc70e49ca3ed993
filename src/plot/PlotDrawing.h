// The traverse plot as a drawing: lines between the adjusted stations, a point, a benchmark
// symbol and a name label for every station. Standard C++ only; the plot window shows the
// drawing and saves it.
#pragma once

#include "dxf/DXF_Containers.h"
#include "model/TraverseData.h"

#include <memory>

namespace vm::plot {

inline constexpr const char* kDrawingName = "Vornakel_Max";
inline constexpr const char* kLineLayer = "Traverse_Line";  ///< traverse lines
inline constexpr const char* kStationLayer = "Traverse_BM"; ///< points, symbols, labels
inline constexpr const char* kBmBlock = "BM";               ///< symbol of a fixed control station
inline constexpr const char* kTbmBlock = "TBM";             ///< symbol of every other station

inline constexpr dxf::Colour kRed = 0x0000FF;    ///< colour number 1
inline constexpr dxf::Colour kBlue = 0xFF0000;   ///< colour number 5
inline constexpr dxf::Colour kPurple = 0x800080; ///< colour number 6
inline constexpr std::int32_t kLayerColour = 7;

inline constexpr double kSymbolScale = 6;      ///< block units to metres
inline constexpr double kBmTextHeight = 16;    ///< label height of a fixed station, metres
inline constexpr double kTbmTextHeight = 14;   ///< label height of other stations, metres
inline constexpr double kLabelGap = 7;         ///< metres between a station and its label
inline constexpr double kLabelCharWidth = 0.6; ///< average character width over its height

/// A new empty plot drawing named kDrawingName with the layers kLineLayer and kStationLayer
/// (both colour number 7), in this order.
std::unique_ptr<dxf::DXF_Object> NewPlotDrawing();

/// Direction of a station's label in degrees clockwise from north, in [0, 180] so that it
/// never reads upside down: along the bisector of the adjusted angle, that is the adjusted
/// azimuth of the forward line less half the adjusted angle. 90 (reading east) when the
/// station shows no angle.
/// @param showAngle      the station's FFShowHozAng
/// @param adjAngleDeg    its adjusted angle, degrees
/// @param forwardAziDeg  adjusted azimuth of the line leaving it, degrees; 90 for the last station
double LabelAngleDeg(bool showAngle, double adjAngleDeg, double forwardAziDeg);

/// The box of the shown stations in drawing units (X east, Y north).
struct TStationBox {
    bool any = false; ///< at least one station is shown; the bounds are valid only then
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

/// Adds a line from each shown station to the next station when that one is shown too, to
/// kLineLayer: red between two fixed stations; otherwise blue (colour number 5), shown red on
/// screen when the line carries a fixed azimuth. Sets the drawing's extents (X and Y) to the
/// box of all shown stations and returns that box; extents stay as they were when no station
/// is shown. A list that does not alternate stations and links is read as far as it does.
TStationBox AssignCalcListsToLines(dxf::DXF_Object& drawing, const TCalcList& list);

/// Adds a point, a block reference and its label attribute for every shown station to
/// kStationLayer. Fixed stations get the BM symbol (blue label, height 16, not rotated),
/// others the TBM symbol turned with the label (purple label, height 14). When the first
/// station's name equals that of the third-last item (a traverse that closes on the pair it
/// started from), fixed stations from that item on get only their point, so the start pair is
/// not labelled twice. Blocks BM and TBM are taken from layer "0"; a missing one is added
/// empty, so the labels still show and the saved file stays valid.
void AssignCalcListsToBenchmark(dxf::DXF_Object& drawing, const TCalcList& list);

/// Widens the drawing's extents by what the station labels and symbols cover, estimated from
/// the label heights and the names' lengths, so that a fit to the extents shows whole labels.
void AddLabelAllowance(dxf::DXF_Object& drawing, const TCalcList& list);

} // namespace vm::plot
