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

int to_pixel(double v)
{
    if (!(std::fabs(v) < 1e6))
        return v < 0 ? -1000000 : 1000000;
    return static_cast<int>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DXF_Reader reader;
    (void)reader.Read_Buffer(std::string_view(reinterpret_cast<const char*>(data), size));
    DXF_Object drawing("fuzz");
    drawing.LAYER_LISTS = reader.Release_Control_Of_Layers();
    const REAL_TO_SCREEN map = [](const Point3D& p, const Matrix* ocs) {
        const Point3D w = ocs ? TransformPoint(*ocs, p) : p;
        return Mapped_Point{{to_pixel(w.X), to_pixel(-w.Y)}, 1.0};
    };
    try {
        DXF_Recording_Canvas canvas;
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
