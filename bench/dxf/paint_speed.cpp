// paint_speed FILE [RUNS]: repaints a drawing as the plot window does, on a 1200 x 800 image,
// at three views (fitted, 8 and 64 times closer about the centre), under two rules taking turns:
// a count of MAX_DRAWN_ENTITIES weighted entities with nothing passed over (no clock read), and
// the window's repaint (bounded by time, what lies outside the view passed over). Prints per
// view and rule the median time of RUNS repaints (5 unless told; one when a repaint takes over
// two seconds), whether the drawing was drawn whole, and what was drawn.
#include "dxf/DXF_read.h"
#include "plot/TQPainterCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vm::dxf;

struct View {
    double xmin, ymax, scale;
};

struct Result {
    double ms;
    bool whole;
    long entities, turned, level, nested;
};

Result repaint(DXF_Object& d, const View& v, bool windowRule, QImage& image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const auto start = std::chrono::steady_clock::now();
    TQPainterCanvas canvas(painter);
    if (windowRule)
        canvas.Bound_As_A_Repaint();
    const REAL_TO_SCREEN map = [&v](const Point3D& P, const Matrix* OCS) {
        const Point3D t = OCS ? TransformPoint(*OCS, P) : P;
        auto px = [](double a) { return static_cast<int>(std::clamp(a, -1e7, 1e7)); };
        return Mapped_Point{{px((t.X - v.xmin) * v.scale), px((v.ymax - t.Y) * v.scale)}, v.scale};
    };
    for (auto& l : d.LAYER_LISTS)
        for (auto& list : l->ENTITY_LISTS)
            if (list->LIST_NAME != "Block_")
                list->Draw_Primitives(canvas, map, nullptr);
    painter.end();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {ms,
            !canvas.Drawing_Stopped(),
            canvas.Entities_Drawn(),
            canvas.Turned_Texts,
            canvas.Level_Texts,
            canvas.Nested_Entities};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: paint_speed FILE [RUNS]\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    auto load = Create_From_File(argv[1]);
    if (!load.Ok()) {
        std::fprintf(stderr, "paint_speed: %s\n", load.ERROR.MESSAGE.c_str());
        return 1;
    }
    DXF_Object& d = *load.DRAWING;
    Point3D emax{-1e300, -1e300, 0}, emin{1e300, 1e300, 0};
    for (const auto& l : d.LAYER_LISTS)
        l->Max_Min_Extents(emax, emin);
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    const double fit = std::min(1160 / std::max(1e-9, emax.X - emin.X), 760 / std::max(1e-9, emax.Y - emin.Y));
    const double cx = (emin.X + emax.X) / 2, cy = (emin.Y + emax.Y) / 2;
    std::printf("%-10s %-7s %10s %6s %9s %8s %8s %9s\n", "view", "rule", "median ms", "whole", "entities", "turned",
                "level", "nested");
    for (const double zoom : {1.0, 8.0, 64.0}) {
        const double s = fit * zoom;
        const View v{cx - 600 / s, cy + 400 / s, s};
        // The two rules take turns, so that both meet the machine in the same moods.
        std::vector<Result> byRule[2];
        for (int i = 0; i < runs; ++i)
            for (const bool windowRule : {false, true})
                if (byRule[windowRule].empty() || byRule[windowRule].back().ms <= 2000)
                    byRule[windowRule].push_back(repaint(d, v, windowRule, image));
        for (const bool windowRule : {false, true}) {
            std::vector<Result>& rs = byRule[windowRule];
            std::sort(rs.begin(), rs.end(), [](const Result& a, const Result& b) { return a.ms < b.ms; });
            const Result& m = rs[rs.size() / 2];
            char name[24];
            std::snprintf(name, sizeof name, "fit x%g", zoom);
            std::printf("%-10s %-7s %10.1f %6s %9ld %8ld %8ld %9ld  (%zu runs)\n", name,
                        windowRule ? "window" : "count", m.ms, m.whole ? "yes" : "CUT", m.entities, m.turned, m.level,
                        m.nested, rs.size());
            std::fflush(stdout);
        }
    }
    return 0;
}
