// libFuzzer target: any bytes given to the DXF reader end in a drawing or an error, never a
// crash, a hang or a leak; what was read can be drawn and written again.
#include "dxf/DXF_Recording_Canvas.h"
#include "dxf/DXF_read.h"
#include "dxf/DXF_write.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace vm::dxf;

// A pixel, clamped; FAR is set when it had to be (the entity is then left out, as the plot
// window leaves out what maps beyond its pixels).
int to_pixel(double v, bool& far)
{
    if (!(std::fabs(v) < 1e6)) {
        far = true;
        return v < 0 ? -1000000 : 1000000;
    }
    return static_cast<int>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DXF_Reader reader;
    (void)reader.Read_Buffer(std::string_view(reinterpret_cast<const char*>(data), size));
    DXF_Object drawing("fuzz");
    drawing.LAYER_LISTS = reader.Release_Control_Of_Layers();
    DXF_Recording_Canvas canvas;
    const REAL_TO_SCREEN map = [&canvas](const Point3D& p, const Matrix* ocs) {
        const Point3D w = ocs ? TransformPoint(*ocs, p) : p;
        bool far = false;
        const Mapped_Point m{{to_pixel(w.X, far), to_pixel(-w.Y, far)}, 1.0};
        if (far)
            canvas.Leave_Out();
        return m;
    };
    try {
        // Nested blocks can ask for far more entities than the program's limit; a lower one
        // keeps each input quick, so the per-input timeout catches a slow read or link.
        canvas.Set_Drawing_Limit(100'000);
        for (auto& layer : drawing.LAYER_LISTS)
            for (auto& list : layer->ENTITY_LISTS)
                if (list->LIST_NAME != "Block_")
                    list->Draw_Primitives(canvas, map, nullptr);
        (void)write_dxf_to_string(drawing);
    } catch (const DXF_exception&) {
        // A block reference whose block is gone, or a value without DXF text: reported, fine.
    }
    return 0;
}
