// The file frame follows the R12 DXF reference. The header names its version (AC1009) and code
// page (ANSI_874), so that other programs read the Thai texts; a save goes through the
// program's one safe replacement (temporary file, flush, rename), so a failed save leaves an
// existing file as it was.
#include "dxf/DXF_write.h"

#include "base/AtomicFile.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <unordered_set>

namespace vm::dxf {

void DXF_Writer::Write_File(DXF_Out& IO)
{
    Write_Header(IO);
    Write_Tables(IO);
    Write_Blocks(IO);
    Write_Entities(IO);
    IO.Raw(0, "EOF");
    IO.Flush();
}

void DXF_Writer::Write_Header(DXF_Out& IO)
{
    MIN_EXTENTS = {1e10, 1e10, 1e10};
    MAX_EXTENTS = {-1e10, -1e10, -1e10};
    for (const auto& l : layers_)
        l->Max_Min_Extents(MAX_EXTENTS, MIN_EXTENTS);
    IO.Raw(0, "SECTION");
    IO.Raw(2, "HEADER");
    IO.Raw(9, "$ACADVER");
    IO.Raw(1, "AC1009");
    IO.Raw(9, "$DWGCODEPAGE");
    IO.Raw(3, "ANSI_874");
    IO.Raw(9, "$EXTMIN");
    IO.Raw(10, general_out(MIN_EXTENTS.X));
    IO.Raw(20, general_out(MIN_EXTENTS.Y));
    IO.Raw(30, general_out(MIN_EXTENTS.Z));
    IO.Raw(9, "$EXTMAX");
    IO.Raw(10, general_out(MAX_EXTENTS.X));
    IO.Raw(20, general_out(MAX_EXTENTS.Y));
    IO.Raw(30, general_out(MAX_EXTENTS.Z));
    IO.Raw(0, "ENDSEC");
}

void DXF_Writer::Write_Tables(DXF_Out& IO)
{
    IO.Raw(0, "SECTION");
    IO.Raw(2, "TABLES");
    Write_VPort_Information(IO);
    Write_Layer_Information(IO);
    Write_Textstyle(IO);
    IO.Raw(0, "ENDSEC");
}

namespace {
constexpr Fixed_Group kVportEntry[] = {
    {0, "VPORT"},  {2, "*ACTIVE"}, {70, "0"}, {10, "0"}, {20, "0"},    {11, "1"},    {21, "1"},          {12, "0.000"},
    {22, "0.000"}, {13, "0"},      {23, "0"}, {14, "1"}, {24, "1"},    {15, "0"},    {25, "0"},          {16, "0"},
    {26, "0"},     {36, "1"},      {17, "0"}, {27, "0"}, {37, "0"},    {40, "48.5"}, {41, "  1.000000"}, {42, "50"},
    {43, "0"},     {44, "0"},      {50, "0"}, {51, "0"}, {71, "0"},    {72, "100"},  {73, "1"},          {74, "0"},
    {75, "0"},     {76, "0"},      {77, "0"}, {78, "0"}, {0, "ENDTAB"}};
} // namespace

std::span<const Fixed_Group> Own_VPort_Entry()
{
    return kVportEntry;
}

void DXF_Writer::Write_VPort_Information(DXF_Out& IO)
{
    IO.Raw(0, "TABLE");
    IO.Raw(2, "VPORT");
    for (const auto& [code, value] : kVportEntry)
        IO.Raw(code, value);
}

void DXF_Writer::Write_Layer_Information(DXF_Out& IO)
{
    IO.Raw(0, "TABLE");
    IO.Raw(2, "LAYER");
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        DXF_Layer& l = **it;
        if (l.LAYER_NAME == "0")
            l.LAYER_COLINX = 7;
        IO.Raw(0, "LAYER");
        IO.Text(2, l.LAYER_NAME);
        IO.Raw(70, "   64");
        IO.Int(62, l.LAYER_COLINX);
        IO.Raw(6, "CONTINUOUS");
    }
    IO.Raw(0, "ENDTAB");
}

void DXF_Writer::Write_Textstyle(DXF_Out& IO)
{
    static constexpr std::pair<int, const char*> kStyle[] = {
        {0, "TABLE"}, {2, "STYLE"}, {70, "  3"}, {0, "STYLE"}, {2, "ROMANS"},     {70, "  0"}, {40, " 0.0"},
        {41, " 1.0"}, {50, " 0.0"}, {71, " 0"},  {42, " 1.5"}, {3, "romans.shx"}, {4, ""},     {0, "ENDTAB"}};
    for (const auto& [code, value] : kStyle)
        IO.Raw(code, value);
}

void DXF_Writer::Write_Blocks(DXF_Out& IO)
{
    IO.Raw(0, "SECTION");
    IO.Raw(2, "BLOCKS");
    DXF_Layer* zero = nullptr;
    for (auto& l : layers_)
        if (l->LAYER_NAME == "0")
            zero = l.get();
    if (zero)
        for (auto& list : zero->ENTITY_LISTS)
            if (list->LIST_NAME == "Block_")
                for (DXF_Entity* e : Blocks_In_Writing_Order(*list))
                    e->WRITE_TO_DXF(IO, zero->LAYER_NAME, SCREEN2REAL);
    IO.Raw(0, "ENDSEC");
}

std::vector<DXF_Entity*> Blocks_In_Writing_Order(const Entity_List& LIST)
{
    // Readers that link an insert as soon as they read it need its block first. Depth-first
    // over member inserts, in list order otherwise, with a stack of its own (a chain of
    // blocks is as long as the file makes it); a block is marked when first met, so a cycle
    // (which linking refuses) cannot loop.
    std::vector<DXF_Entity*> order;
    order.reserve(LIST.ENTITIES.size());
    std::unordered_set<const DXF_Entity*> met;
    struct Frame {
        DXF_Entity* entity;
        std::size_t next_member;
    };
    std::vector<Frame> stack;
    for (const auto& top : LIST.ENTITIES) {
        if (!met.insert(top.get()).second)
            continue;
        stack.push_back({top.get(), 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            auto* b = dynamic_cast<Block_*>(f.entity);
            Block_* child = nullptr;
            while (b && !child && f.next_member < b->ENTITIES.size()) {
                auto* ins = dynamic_cast<Insert_*>(b->ENTITIES[f.next_member++].get());
                if (ins && !ins->BLOCKNAME.empty()) {
                    child = ins->BLOCKPTR ? ins->BLOCKPTR : LIST.Find_Block(ins->BLOCKNAME);
                    if (child && !met.insert(child).second)
                        child = nullptr;
                }
            }
            if (child) {
                stack.push_back({child, 0});
                continue;
            }
            order.push_back(f.entity);
            stack.pop_back();
        }
    }
    return order;
}

void DXF_Writer::Write_Entities(DXF_Out& IO)
{
    IO.Raw(0, "SECTION");
    IO.Raw(2, "ENTITIES");
    for (auto& l : layers_)
        for (auto& list : l->ENTITY_LISTS) {
            if (list->LIST_NAME == "Block_")
                continue;
            for (auto& e : list->ENTITIES)
                e->WRITE_TO_DXF(IO, l->LAYER_NAME, SCREEN2REAL);
        }
    IO.Raw(0, "ENDSEC");
}

std::string write_dxf_to_string(DXF_Object& DRAWING)
{
    DXF_Out out;
    DXF_Writer writer(DRAWING.LAYER_LISTS, DRAWING.SCREEN2REAL);
    writer.Write_File(out);
    return out.Collected();
}

TFileStatus DXF_Object::Save_To_File(const std::filesystem::path& aName)
{
    // On failure the safe replacement words one sentence naming the user's file and the reason.
    return ReplaceFileThroughFd(aName, [&](int fd) {
        // The groups stream through stdio in blocks; the descriptor stays the replacement's.
        std::FILE* f = ::fdopen(::dup(fd), "wb");
        if (!f)
            return TFileStatus{TFileError::WriteFailed, write_failed_text()};
        std::string error;
        try {
            DXF_Out out(f);
            DXF_Writer writer(LAYER_LISTS, SCREEN2REAL);
            writer.Write_File(out);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (std::fclose(f) != 0 && error.empty())
            error = write_failed_text();
        return error.empty() ? TFileStatus{} : TFileStatus{TFileError::WriteFailed, error};
    });
}

} // namespace vm::dxf
