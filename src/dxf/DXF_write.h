// Writes a drawing as an ASCII DXF R12 file (AC1009, texts in code page 874).
#pragma once

#include "dxf/DXF_Containers.h"

#include <span>
#include <string>
#include <vector>

namespace vm::dxf {

/// Writes the frame of the file (header, tables, sections); every entity writes its own
/// record. The layers are borrowed; writing sets a layer named "0" to colour number 7.
class DXF_Writer {
  public:
    DXF_Writer(std::vector<std::unique_ptr<DXF_Layer>>& LAYERS, SCREEN_TO_REAL SCREEN2REAL)
        : layers_(LAYERS), SCREEN2REAL(std::move(SCREEN2REAL))
    {
    }
    DXF_Writer(const DXF_Writer&) = delete;
    DXF_Writer& operator=(const DXF_Writer&) = delete;

    /// The whole file into IO. Raises DXF_exception (a failed write, a number that is not
    /// finite).
    void Write_File(DXF_Out& IO);

    Point3D MIN_EXTENTS;
    Point3D MAX_EXTENTS;

  private:
    void Write_Header(DXF_Out& IO);
    void Write_Tables(DXF_Out& IO);
    void Write_VPort_Information(DXF_Out& IO);
    void Write_Layer_Information(DXF_Out& IO);
    void Write_Textstyle(DXF_Out& IO);
    void Write_Blocks(DXF_Out& IO);
    void Write_Entities(DXF_Out& IO);

    std::vector<std::unique_ptr<DXF_Layer>>& layers_;
    SCREEN_TO_REAL SCREEN2REAL;
};

/// One group as the writer's fixed tables hold it.
struct Fixed_Group {
    int CODE;
    const char* VALUE;
};

/// The VPORT table every file of this writer holds, from its entry to ENDTAB. The reader knows
/// the library's own files by it (their LAYER table runs last layer first).
std::span<const Fixed_Group> Own_VPort_Entry();

/// The entities of a block list in the order they are written: each block after the blocks
/// its inserts place, in list order otherwise.
std::vector<DXF_Entity*> Blocks_In_Writing_Order(const Entity_List& LIST);

/// The file text of a drawing, in memory (tests, tools).
std::string write_dxf_to_string(DXF_Object& DRAWING);

} // namespace vm::dxf
