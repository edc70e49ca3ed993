// Sections and records of the DXF reference, read in one pass so that files of other programs
// read too: sections are taken in any order and unknown ones (CLASSES, OBJECTS) passed over,
// table entries take group 2 wherever it stands in the entry, and the VPORT search ends at
// ENDTAB. Texts are decoded from the code page the header names. Layers keep the order of the
// file's LAYER table, except in the library's own files (known by their fixed VPORT table),
// whose table runs last layer first. The reader is the inverse of the writer: text heights are
// doubled back, group 50 becomes the rotation and an attribute's point is turned back into its
// label point.
//
// What the user is told: a damaged entity is asked about (OK goes on, Cancel ends the read), an
// insert with more attributes than the model holds gets a plain message and the read goes on,
// a polygon mesh whose vertex count does not match its size is dropped without a word, and
// everything that ends the read is shown once. A code line that is no number ends the data
// there; an entity cut off by the end of the data ends the read with its own error rather than
// asking to go on with nothing left.
#include "dxf/DXF_read.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "dxf/DXF_Group_Source.h"
#include "dxf/DXF_write.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include <sys/stat.h>
#include <utility>

namespace vm::dxf {

DXF_read_exception::DXF_read_exception(DXF_Read_Status STATUS_, const std::string& TEXT, long LINE_,
                                       std::string_view WHERE)
    : DXF_exception(LINE_ >= 0 ? TEXT.substr(0, MAX_TEXT_BYTES) + std::string(WHERE) +
                                     "\r\nError occured at or near line number " + std::to_string(LINE_)
                               : TEXT + std::string(WHERE)),
      STATUS(STATUS_), LINE(LINE_)
{
}

namespace {

constexpr int kMessageDelayMs = 1500;
const char* const kReading = "Reading DXF file...";

/// An entity the model cannot hold: told to the user as a plain message, the read goes on.
class Entity_Refused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The raw record of one entity as read.
struct abstract_entity {
    std::string TAGSTR;    ///< group 1
    std::string NAMESTR;   ///< group 2
    std::string PROMPTSTR; ///< group 3
    std::string LAYER;     ///< group 8, bytes as in the file
    bool HAS_LAYER = false;
    std::array<Point3D, 4> P{};         ///< groups 10..13 / 20..23 / 30..33
    double ELEV = 0;                    ///< 38
    double THICKNESS = 0;               ///< 39
    double RAD_HGT = 0;                 ///< 40
    double FV1 = 0, FV2 = 0, FV3 = 0;   ///< 41, 42, 43
    double ANGLE1 = 0, ANGLE2 = 0;      ///< 50, 51
    std::int32_t COLOUR = 0;            ///< 62
    std::int32_t ATTFLAG = 0;           ///< 66
    std::array<std::int32_t, 5> FLAG{}; ///< 70..74
    Point3D OCS_Z{0, 0, 1};             ///< 210, 220, 230
};

// Colour numbers outside what DXF defines are not carried into the drawing (and so into the
// files written from it): an entity's becomes BYLAYER, as other readers take it; a layer's
// becomes 7, keeping the sign that says whether the layer is on.
std::int32_t entity_colour(std::int32_t c)
{
    return c < 0 || c > BYLAYER ? BYLAYER : c;
}

std::int32_t layer_colour(std::int32_t c)
{
    return c < -255 || c > 255 ? (c < 0 ? -7 : 7) : c;
}

} // namespace

struct DXF_Reader::Impl {
    Impl(detail::Group_Source& IN, DXF_Reader& R) : in(IN), r(R) {}
    detail::Group_Source& in;
    DXF_Reader& r;
    Text_Encoding encoding = Text_Encoding::CP874;
    Entity_List* block_list = nullptr;
    std::string last_layer_raw;
    std::size_t last_layer = static_cast<std::size_t>(-1);
    const Block_* block_being_read = nullptr;
    std::unordered_map<const Insert_*, long> block_inserts; ///< inserts within blocks, by their line
    bool own_file = false; ///< written by this library: the LAYER table runs last to first
    // Vertices and faces of the polyline being read, kept from one polyline to the next.
    std::vector<Point3D> points;
    std::vector<POLYFACE> faces;

    void skip(std::string_view name)
    {
        if (r.skipped_)
            r.skipped_->emplace_back(text(name));
    }
    void unread(std::string_view name)
    {
        std::string kind = text(name);
        for (auto& [known, n] : r.unread_)
            if (known == kind) {
                ++n;
                return;
            }
        r.unread_.emplace_back(std::move(kind), 1);
    }
    std::string text(std::string_view raw) const { return decode_dxf_text(raw, encoding); }
    [[noreturn]] void fail(DXF_Read_Status st, const std::string& msg) const
    {
        throw DXF_read_exception(st, msg, in.Line_Num());
    }
    /// "Error reading NAME entity", with DETAIL after a colon when given.
    [[noreturn]] void fail_entity(std::string_view name, std::string_view detail = {}) const
    {
        std::string msg = "Error reading " + std::string(name) + " entity";
        if (!detail.empty())
            msg += ": " + std::string(detail);
        fail(DXF_Read_Status::Bad_Entity, msg);
    }

    // ---- sections ------------------------------------------------------------------------

    /// Reads groups up to 0 ENDSEC; false at the end of the file.
    bool skip_section()
    {
        for (int c = in.Next(); c != -2; c = in.Next())
            if (c == 0 && in.Value() == "ENDSEC")
                return true;
        return false;
    }

    bool read_point_after(Point3D& p)
    {
        for (int c = in.Next();; c = in.Next()) {
            if (c == -2)
                return false;
            if (c == 0 || c == 9) { // no coordinates for this variable
                in.Back();
                return true;
            }
            if (c == 10)
                break;
        }
        p.X = in.Real();
        if (in.Next() == 20)
            p.Y = in.Real();
        else
            in.Back();
        return true;
    }

    bool Read_Header()
    {
        for (int c = in.Next(); c != -2; c = in.Next()) {
            if (c == 0 && in.Value() == "ENDSEC")
                return true;
            if (c != 9)
                continue;
            const std::string var(in.Value());
            if (var == "$EXTMAX" || var == "$EXTMIN") {
                if (!read_point_after(var == "$EXTMAX" ? r.MAX_EXTENTS : r.MIN_EXTENTS))
                    return false;
            } else if (var == "$ACADVER") {
                if (in.Next() != 1) {
                    in.Back();
                    continue;
                }
                // AC1021 (2007) and later files hold UTF-8.
                const std::string_view v = in.Value();
                if (v.size() == 6 && v.substr(0, 2) == "AC" && v >= "AC1021")
                    encoding = Text_Encoding::UTF8;
            } else if (var == "$DWGCODEPAGE") {
                if (in.Next() != 3) {
                    in.Back();
                    continue;
                }
                if (encoding != Text_Encoding::UTF8)
                    encoding =
                        EqualsIgnoringAsciiCase(in.Value(), "ANSI_874") ? Text_Encoding::CP874 : Text_Encoding::Latin1;
            }
        }
        return false;
    }

    bool Read_Tables()
    {
        for (int c = in.Next(); c != -2; c = in.Next()) {
            if (c != 0)
                continue;
            if (in.Value() == "ENDSEC")
                return true;
            if (in.Value() != "TABLE")
                continue;
            if (in.Next() != 2) {
                in.Back();
                continue;
            }
            const std::string name(in.Value());
            bool ok = true;
            if (name == "LAYER")
                ok = Read_Layer_Information();
            else if (name == "VPORT")
                ok = Read_VPort_Information();
            else {
                skip(name);
                ok = pass_table(false);
            }
            if (!ok)
                return false;
        }
        return false;
    }

    /// The VPORT table; tells whether it is the one this library writes.
    bool Read_VPort_Information()
    {
        own_file = false;
        return pass_table(true, &own_file);
    }

    /// Passes over a table to its ENDTAB; VPORT entries other than *ACTIVE go to SKIPPED. OWN,
    /// when given, tells whether the groups up to ENDTAB are those of Own_VPort_Entry().
    bool pass_table(bool vport, bool* own = nullptr)
    {
        const auto expected = Own_VPort_Entry();
        bool same = own != nullptr;
        std::size_t n = 0;
        for (int c = in.Next(); c != -2; c = in.Next(), ++n) {
            same = same && n < expected.size() && expected[n].CODE == c && in.Value() == expected[n].VALUE;
            if (c == 0 && in.Value() == "ENDTAB") {
                if (own)
                    *own = same && n + 1 == expected.size();
                return true;
            }
            if (c == 0 && in.Value() == "ENDSEC") { // a table without ENDTAB
                in.Back();
                return true;
            }
            if (vport && c == 2 && !EqualsIgnoringAsciiCase(in.Value(), "*ACTIVE"))
                skip(in.Value());
        }
        return false;
    }

    bool Read_Layer_Information()
    {
        // This library's writer lists layers last to first; inserting each entry before the
        // previous one undoes that. Other programs' tables are taken in their order.
        const std::size_t start = r.DXF_LAYERS.size();
        for (int c = in.Next(); c != -2;) {
            if (c != 0) {
                c = in.Next();
                continue;
            }
            if (in.Value() == "ENDTAB")
                return true;
            if (in.Value() == "ENDSEC") {
                in.Back();
                return true;
            }
            if (in.Value() != "LAYER") {
                skip(in.Value());
                c = in.Next();
                continue;
            }
            std::string name;
            bool named = false;
            std::int32_t colour = 0;
            for (c = in.Next(); c != 0 && c != -2; c = in.Next()) {
                if (c == 2) {
                    name = text(in.Value());
                    named = true;
                } else if (c == 62) {
                    colour = layer_colour(in.Int());
                }
            }
            if (named) {
                auto layer = std::make_unique<DXF_Layer>(name);
                layer->LAYER_COLINX = colour;
                if (own_file)
                    r.DXF_LAYERS.insert(r.DXF_LAYERS.begin() + static_cast<std::ptrdiff_t>(start), std::move(layer));
                else
                    r.DXF_LAYERS.push_back(std::move(layer));
                last_layer = static_cast<std::size_t>(-1);
            }
        }
        return false;
    }

    std::size_t Layer_Num(std::string_view name) const
    {
        for (std::size_t i = 0; i < r.DXF_LAYERS.size(); ++i)
            if (r.DXF_LAYERS[i]->LAYER_NAME == name)
                return i;
        return static_cast<std::size_t>(-1);
    }

    std::size_t find_or_make_layer(const std::string& raw)
    {
        if (last_layer < r.DXF_LAYERS.size() && raw == last_layer_raw)
            return last_layer;
        const std::string name = text(raw);
        std::size_t i = Layer_Num(name);
        if (i == static_cast<std::size_t>(-1)) {
            r.DXF_LAYERS.push_back(std::make_unique<DXF_Layer>(name));
            i = r.DXF_LAYERS.size() - 1;
        }
        last_layer_raw = raw;
        last_layer = i;
        return i;
    }

    Entity_List* Block_List()
    {
        if (block_list)
            return block_list;
        for (auto& l : r.DXF_LAYERS)
            for (auto& list : l->ENTITY_LISTS)
                if (list->LIST_NAME == "Block_")
                    return block_list = list.get();
        return nullptr;
    }

    bool Read_Blocks()
    {
        for (int c = in.Next(); c != -2; c = in.Next()) {
            if (c != 0)
                continue;
            if (in.Value() == "ENDSEC") {
                Link_Block_Inserts();
                return true;
            }
            if (in.Value() == "BLOCK" && !Read_Block())
                return false;
        }
        return false;
    }

    bool Read_Block()
    {
        abstract_entity rec;
        if (!Read_Entity_Data(rec))
            return false;
        if (rec.HAS_LAYER)
            find_or_make_layer(rec.LAYER);
        std::size_t zero = Layer_Num("0");
        if (zero == static_cast<std::size_t>(-1)) {
            r.DXF_LAYERS.push_back(std::make_unique<DXF_Layer>("0"));
            zero = r.DXF_LAYERS.size() - 1;
        }
        auto owned = std::make_unique<Block_>(text(rec.NAMESTR), rec.P[0]);
        Block_* block = owned.get();
        r.DXF_LAYERS[zero]->Add_Entity_To_Layer(std::move(owned));
        block_being_read = block;
        for (int c = in.Next(); c != -2; c = in.Next()) {
            if (c != 0)
                continue;
            const std::string name(in.Value());
            if (name == "ENDBLK") {
                block_being_read = nullptr;
                return true;
            }
            std::size_t layer = 0;
            if (auto e = Read_Entity(name, layer))
                block->ENTITIES.push_back(std::move(e));
        }
        block_being_read = nullptr;
        return false;
    }

    bool Read_Entities()
    {
        for (int c = in.Next(); c != -2; c = in.Next()) {
            if (c != 0)
                continue;
            const std::string name(in.Value());
            if (name == "ENDSEC")
                return true;
            try {
                std::size_t layer = 0;
                if (auto e = Read_Entity(name, layer))
                    r.DXF_LAYERS[layer]->Add_Entity_To_Layer(std::move(e));
            } catch (const DXF_read_exception& e) {
                // With the data ended there is nothing to go on with: one message, not two.
                if (e.STATUS == DXF_Read_Status::Cannot_Open || in.Ended() || !r.ui_)
                    throw;
                r.ui_->Stopped_Thinking();
                if (!r.ui_->Continue_After_Entity_Error(e.what()))
                    throw DXF_read_exception(DXF_Read_Status::User_Aborted, "User aborted", -1);
                r.warnings_.emplace_back(e.what());
                r.ui_->Thinking_Bar(kReading);
            } catch (const Entity_Refused& e) {
                r.warnings_.emplace_back(e.what());
                if (r.ui_) {
                    r.ui_->Stopped_Thinking();
                    r.ui_->Entity_Message(e.what());
                    r.ui_->Thinking_Bar(kReading);
                }
            }
        }
        return false;
    }

    // ---- records -------------------------------------------------------------------------

    /// Fills REC up to the next code-0 group, which is pushed back. False at the end of file.
    bool Read_Entity_Data(abstract_entity& rec)
    {
        rec.OCS_Z = {0, 0, 1};
        for (int c = in.Next();; c = in.Next()) {
            if (c <= 0) {
                if (c != 0)
                    return false;
                in.Back();
                break;
            }
            switch (c) {
            case 1:
                rec.TAGSTR = in.Value();
                break;
            case 2:
                rec.NAMESTR = in.Value();
                break;
            case 3:
                rec.PROMPTSTR = in.Value();
                break;
            case 8:
                rec.LAYER = in.Value();
                rec.HAS_LAYER = true;
                break;
            case 10:
            case 11:
            case 12:
            case 13:
                rec.P[static_cast<std::size_t>(c - 10)].X = in.Real();
                break;
            case 20:
            case 21:
            case 22:
            case 23:
                rec.P[static_cast<std::size_t>(c - 20)].Y = in.Real();
                break;
            case 30:
            case 31:
            case 32:
            case 33:
                rec.P[static_cast<std::size_t>(c - 30)].Z = in.Real();
                break;
            case 38:
                rec.ELEV = in.Real();
                break;
            case 39:
                rec.THICKNESS = in.Real();
                break;
            case 40:
                rec.RAD_HGT = in.Real();
                break;
            case 41:
                rec.FV1 = in.Real();
                break;
            case 42:
                rec.FV2 = in.Real();
                break;
            case 43:
                rec.FV3 = in.Real();
                break;
            case 50:
                rec.ANGLE1 = in.Real();
                break;
            case 51:
                rec.ANGLE2 = in.Real();
                break;
            case 62:
                rec.COLOUR = entity_colour(in.Int());
                break;
            case 66:
                rec.ATTFLAG = in.Int();
                break;
            case 70:
            case 71:
            case 72:
            case 73:
            case 74:
                rec.FLAG[static_cast<std::size_t>(c - 70)] = in.Int();
                break;
            case 210:
                rec.OCS_Z.X = in.Real();
                break;
            case 220:
                rec.OCS_Z.Y = in.Real();
                break;
            case 230:
                rec.OCS_Z.Z = in.Real();
                break;
            default:
                break;
            }
        }
        if (!p1_eq_p2_3D(rec.OCS_Z, WCS_Z)) // most records lie in the world plane, already a unit vector
            rec.OCS_Z = normalize(rec.OCS_Z);
        return true;
    }

    /// Reads one record's groups and finds (or makes) its layer. False at the end of file.
    bool Read_Generic(abstract_entity& rec, std::size_t& layer)
    {
        if (!Read_Entity_Data(rec))
            return false;
        layer = find_or_make_layer(rec.HAS_LAYER ? rec.LAYER : std::string());
        return true;
    }

    std::unique_ptr<Attrib_> make_attrib(const abstract_entity& e)
    {
        auto a = std::make_unique<Attrib_>(e.OCS_Z, e.P[0], e.P[1], text(e.TAGSTR), text(e.NAMESTR), e.FLAG[0],
                                           e.FLAG[2], e.RAD_HGT * 2, e.COLOUR);
        a->ROTATION = 90 - e.ANGLE1;
        a->ALIGN_PT = attrib_align_point(e.P[0], a->ROTATION, a->H, a->VER_ALIGN);
        return a;
    }

    std::unique_ptr<DXF_Entity> make_simple(std::string_view name, const abstract_entity& e)
    {
        auto corners = [&]() { return std::span<const Point3D>(e.P.data(), p1_eq_p2_3D(e.P[3], e.P[2]) ? 3 : 4); };
        if (name == "POINT")
            return std::make_unique<Point_>(e.OCS_Z, e.P[0], e.COLOUR);
        if (name == "LINE")
            return std::make_unique<Line_>(e.P[0], e.P[1], e.COLOUR);
        if (name == "CIRCLE")
            return std::make_unique<Circle_>(e.OCS_Z, e.P[0], e.RAD_HGT, e.COLOUR);
        if (name == "ARC")
            return std::make_unique<Arc_>(e.OCS_Z, e.P[0], e.RAD_HGT, e.ANGLE1, e.ANGLE2, e.COLOUR);
        if (name == "3DFACE")
            return std::make_unique<Face3D_>(corners(), e.COLOUR, true);
        if (name == "SOLID")
            return std::make_unique<Solid_>(e.OCS_Z, corners(), e.COLOUR, e.THICKNESS);
        if (name == "TEXT") {
            auto t = std::make_unique<Text_>(e.OCS_Z, e.P[0], e.P[1], text(e.TAGSTR), e.RAD_HGT * 2, e.COLOUR,
                                             e.FLAG[2], VA_CENTER);
            t->ROTATION = 90 - e.ANGLE1;
            return t;
        }
        if (name == "ATTDEF") {
            auto t = std::make_unique<Attdef_>(e.OCS_Z, e.P[0], e.P[1], text(e.TAGSTR), text(e.NAMESTR),
                                               text(e.PROMPTSTR), e.FLAG[0], e.FLAG[2], e.RAD_HGT * 2, e.COLOUR);
            t->ROTATION = 90 - e.ANGLE1;
            return t;
        }
        if (name == "ATTRIB")
            return make_attrib(e);
        return nullptr;
    }

    /// One record by its name; null for records passed over. Failures raise
    /// DXF_read_exception with "Error reading NAME entity" and the line.
    std::unique_ptr<DXF_Entity> Read_Entity(const std::string& name, std::size_t& layer)
    {
        static constexpr std::string_view kSimple[] = {"POINT",  "TEXT", "LINE",   "3DFACE", "SOLID",
                                                       "CIRCLE", "ARC",  "ATTDEF", "ATTRIB"};
        const bool simple = std::find(std::begin(kSimple), std::end(kSimple), name) != std::end(kSimple);
        if (!simple && name != "INSERT" && name != "POLYLINE") {
            skip(name);
            if (name != "SEQEND") // a stray end of a sequence is no entity
                unread(name);
            return nullptr;
        }
        try {
            if (name == "INSERT")
                return Read_Insert(layer);
            if (name == "POLYLINE")
                return Read_Polyline(layer);
            abstract_entity rec;
            if (!Read_Generic(rec, layer))
                fail_entity(name);
            return make_simple(name, rec);
        } catch (const DXF_read_exception&) {
            throw;
        } catch (const DXF_exception& e) {
            fail_entity(name, e.what());
        }
    }

    std::unique_ptr<DXF_Entity> Read_Insert(std::size_t& layer)
    {
        abstract_entity rec;
        if (!Read_Generic(rec, layer))
            fail_entity("INSERT");
        std::vector<std::unique_ptr<Attrib_>> attribs;
        bool too_many = false;
        if (rec.ATTFLAG == 1) {
            // Every attribute record is read up to SEQEND, also past the limit, so that none
            // of them is taken for an entity of its own.
            for (;;) {
                if (in.Next() != 0)
                    fail_entity("INSERT");
                if (in.Value() == "SEQEND")
                    break;
                if (in.Value() != "ATTRIB")
                    fail_entity("INSERT");
                abstract_entity a;
                std::size_t attrib_layer = 0;
                if (!Read_Generic(a, attrib_layer))
                    fail_entity("INSERT");
                if (attribs.size() < static_cast<std::size_t>(MAX_ATTRIBS))
                    attribs.push_back(make_attrib(a));
                else
                    too_many = true;
            }
        }
        if (too_many)
            throw Entity_Refused("This version only handles " + std::to_string(MAX_ATTRIBS) + " ATTRIBs");
        const Point3D scale{rec.FV1 == 0 ? 1 : rec.FV1, rec.FV2 == 0 ? 1 : rec.FV2, rec.FV3 == 0 ? 1 : rec.FV3};
        auto ins = std::make_unique<Insert_>(rec.OCS_Z, rec.P[0], scale, rec.ANGLE1, rec.COLOUR, std::move(attribs),
                                             text(rec.NAMESTR));
        // A block may insert blocks defined after it: inserts within blocks are linked once
        // the whole BLOCKS section is read.
        if (block_being_read)
            block_inserts.emplace(ins.get(), in.Line_Num());
        else
            link([&] { ins->UPDATE_BLOCK_LINKS(Block_List()); }, in.Line_Num());
        return ins;
    }

    /// Runs LINKING; what is wrong ends the read, reported at the line of the insert that
    /// shows it (LINE when it is not one of the blocks').
    template <typename Linking> void link(const Linking& linking, long line)
    {
        try {
            linking();
        } catch (const DXF_block_exception& e) {
            if (const auto at = block_inserts.find(e.AT); at != block_inserts.end())
                line = at->second;
            switch (e.KIND) {
            case Block_Link_Error::Not_Found:
                throw DXF_read_exception(DXF_Read_Status::Undefined_Block,
                                         "Cannot reference an undefined BLOCK\r\n\r\n"
                                         "(File may not have been saved with BLOCKs)\r\n",
                                         line);
            case Block_Link_Error::Cycle:
                throw DXF_read_exception(DXF_Read_Status::Self_Insert, e.what(), line);
            case Block_Link_Error::Too_Deep:
                throw DXF_read_exception(DXF_Read_Status::Too_Deep, e.what(), line);
            }
            throw;
        }
    }

    /// The blocks read with inserts, in list order: a cycle is named from the block met first.
    /// Nesting too deep is named from its outermost block, the first too deep that no other
    /// such block inserts, at the line of its first insert.
    void Link_Block_Inserts()
    {
        Entity_List* list = block_inserts.empty() ? nullptr : Block_List();
        if (list) {
            for (const auto& e : list->ENTITIES)
                link([&] { e->UPDATE_BLOCK_LINKS(list); }, -1);
            std::vector<const Block_*> deep;
            for (const auto& e : list->ENTITIES)
                if (const auto* b = dynamic_cast<const Block_*>(e.get()); b && b->INSERT_LEVELS() > MAX_INSERT_NESTING)
                    deep.push_back(b);
            std::unordered_set<std::string_view> inserted;
            for (const Block_* b : deep)
                for (const auto& m : b->ENTITIES)
                    if (const auto* ins = dynamic_cast<const Insert_*>(m.get()))
                        inserted.insert(ins->BLOCKNAME);
            for (const Block_* b : deep)
                if (!inserted.contains(b->NAME)) {
                    long line = -1;
                    for (const auto& m : b->ENTITIES)
                        if (const auto at = block_inserts.find(dynamic_cast<const Insert_*>(m.get()));
                            line < 0 && at != block_inserts.end())
                            line = at->second;
                    throw DXF_read_exception(DXF_Read_Status::Too_Deep, Insert_::TOO_DEEP_TEXT(b->NAME), line);
                }
        }
        block_inserts.clear();
    }

    std::unique_ptr<DXF_Entity> Read_Polyline(std::size_t& layer)
    {
        abstract_entity rec;
        if (!Read_Generic(rec, layer))
            fail_entity("POLYLINE");
        const std::int32_t flags = rec.FLAG[0];
        const bool mesh = (flags & 16) != 0;
        const bool polyface = !mesh && (flags & 64) != 0;
        points.clear();
        faces.clear();
        for (;;) {
            const int c = in.Next();
            if (c == -2)
                fail_entity("POLYLINE");
            if (c != 0)
                continue;
            if (in.Value() == "SEQEND")
                break;
            if (in.Value() != "VERTEX")
                fail_entity("POLYLINE");
            abstract_entity v;
            if (!Read_Entity_Data(v))
                fail_entity("POLYLINE");
            const std::int32_t vf = v.FLAG[0];
            if (mesh && !(vf & 64))
                fail_entity("POLYLINE");
            if (polyface && (vf & 128) && !(vf & 64)) {
                if (faces.size() >= static_cast<std::size_t>(MAX_POLYFACE_FACES))
                    fail(DXF_Read_Status::Too_Large,
                         "Polyface mesh contained more than " + std::to_string(MAX_POLYFACE_FACES) + " faces");
                POLYFACE f;
                for (std::size_t k = 0; k < 4; ++k)
                    f.NF[k] = std::abs(v.FLAG[k + 1]) - 1;
                faces.push_back(f);
                continue;
            }
            if (polyface && !((vf & 128) && (vf & 64)))
                fail_entity("POLYLINE");
            if (points.size() >= static_cast<std::size_t>(MAX_VERTICES_PER_POLYLINE))
                fail(DXF_Read_Status::Too_Large,
                     "Polyline contained more than " + std::to_string(MAX_VERTICES_PER_POLYLINE) + " vertices");
            points.push_back(v.P[0]);
        }
        if (points.empty())
            fail_entity("POLYLINE", "no vertices");
        if (mesh) {
            const std::int64_t m = rec.FLAG[1], n = rec.FLAG[2];
            if (m <= 0 || n <= 0 || m * n != static_cast<std::int64_t>(points.size()))
                return nullptr; // a mesh that does not match its size is dropped
            return std::make_unique<Polygon_mesh_>(points, rec.FLAG[1], rec.FLAG[2], flags, rec.COLOUR);
        }
        if (polyface)
            return std::make_unique<Polyface_mesh_>(points, faces, rec.COLOUR);
        return std::make_unique<Polyline_>(rec.OCS_Z, points, rec.COLOUR, (flags & 1) != 0);
    }
};

DXF_Reader::DXF_Reader(DXF_Reader_UI* UI) : ui_(UI) {}
DXF_Reader::~DXF_Reader() = default;

std::vector<std::unique_ptr<DXF_Layer>> DXF_Reader::Release_Control_Of_Layers()
{
    return std::move(DXF_LAYERS);
}

bool DXF_Reader::Read_File(const std::filesystem::path& NAME)
{
    error_ = {};
    // Regular files only: a pipe would block the read and a device never end it.
    TOpenResult opened = OpenForReading(NAME);
    struct stat st {};
    std::FILE* f = nullptr;
    if (opened.status.Ok() && ::fstat(opened.fd.Get(), &st) == 0)
        f = ::fdopen(opened.fd.Get(), "rb");
    if (!f) {
        error_ = {DXF_Read_Status::Cannot_Open,
                  "Cannot open " + (opened.status.Ok() ? NAME.string() : opened.status.Detail), -1};
        return false;
    }
    opened.fd.Release(); // the stream closes it
    const bool ok = run(f, {}, static_cast<std::uint64_t>(st.st_size), NAME.string());
    std::fclose(f);
    return ok;
}

bool DXF_Reader::Read_Buffer(std::string_view DATA)
{
    error_ = {};
    return run(nullptr, DATA, DATA.size(), {});
}

bool DXF_Reader::run(std::FILE* FILE, std::string_view DATA, std::uint64_t SIZE, std::string NAME)
{
    unread_.clear();
    MIN_EXTENTS = MAX_EXTENTS = ORIGIN3D;
    struct Busy {
        DXF_Reader_UI* ui;
        ~Busy()
        {
            if (ui)
                ui->Stopped_Thinking();
        }
    } busy{ui_};
    auto say = [&](const char* msg) {
        if (ui_) {
            ui_->Thinking(msg);
            ui_->Message_Delay(kMessageDelayMs);
        }
    };
    try {
        if (ui_)
            ui_->Thinking_Bar(kReading);
        detail::Group_Source in(FILE, DATA, SIZE, ui_, std::move(NAME));
        if (in.Peek(18) == "AutoCAD Binary DXF")
            throw DXF_read_exception(DXF_Read_Status::Binary_File,
                                     "Binary DXF files are not supported; save the drawing as "
                                     "ASCII DXF",
                                     -1);
        Impl impl(in, *this);
        bool header = false, tables = false, blocks = false, entities = false;
        // The sections missing before the entities are named before any entity is reported,
        // in the order the sections stand in a file; each once.
        bool told_missing = false;
        auto say_missing = [&] {
            if (std::exchange(told_missing, true))
                return;
            if (!header)
                say("No Header or invalid Header section in DXF file");
            if (!tables)
                say("No Layers or invalid Tables section in DXF file");
            if (!blocks)
                say("No Blocks or invalid Blocks section in DXF file");
        };
        for (int c = in.Next(); c != -2; c = in.Next()) {
            if (c != 0 || in.Value() != "SECTION")
                continue;
            if (in.Next() != 2) {
                in.Back();
                continue;
            }
            const std::string name(in.Value());
            if (name == "HEADER")
                header = impl.Read_Header();
            else if (name == "TABLES")
                tables = impl.Read_Tables();
            else if (name == "BLOCKS")
                blocks = impl.Read_Blocks();
            else if (name == "ENTITIES") {
                say_missing();
                if (ui_)
                    ui_->Thinking_Bar(kReading);
                entities = impl.Read_Entities();
            } else {
                impl.skip(name);
                impl.skip_section();
            }
        }
        say_missing();
        if (!entities)
            throw DXF_read_exception(DXF_Read_Status::No_Entities,
                                     "No Entities or invalid Entities section in DXF file", -1);
        if (p1_eq_p2_3D(MIN_EXTENTS, ORIGIN3D) || p1_eq_p2_3D(MAX_EXTENTS, ORIGIN3D)) {
            say("File contained no Max/Min extents. Scanning...");
            for (const auto& l : DXF_LAYERS)
                l->Max_Min_Extents(MAX_EXTENTS, MIN_EXTENTS);
        }
        return true;
    } catch (const DXF_read_exception& e) {
        error_ = {e.STATUS, e.what(), e.LINE};
        // A read error of the file itself goes to the caller, like any error of the system.
        if (ui_ && e.STATUS != DXF_Read_Status::Cannot_Open) {
            ui_->Stopped_Thinking();
            ui_->Read_Error(error_.MESSAGE);
            error_.SHOWN = true;
        }
    } catch (const Entity_Refused& e) { // inside a block: the block cannot be completed
        error_ = {DXF_Read_Status::Too_Large, e.what(), -1};
    } catch (const std::bad_alloc&) {
        error_ = {DXF_Read_Status::Internal, "Out of memory while reading the DXF file", -1};
    } catch (const std::exception& e) {
        error_ = {DXF_Read_Status::Internal, e.what(), -1};
    }
    return false;
}

DXF_Load Create_From_File(const std::filesystem::path& NAME, std::vector<std::string>* SKIPPED, DXF_Reader_UI* UI)
{
    DXF_Load load;
    DXF_Reader reader(UI);
    reader.Set_Skipped_List(SKIPPED);
    const bool ok = reader.Read_File(NAME);
    load.ERROR = reader.Error();
    load.WARNINGS = reader.Warnings();
    load.UNREAD = reader.Unread_Entities();
    if (!ok && load.ERROR.STATUS == DXF_Read_Status::Cannot_Open)
        return load;
    load.DRAWING = std::make_unique<DXF_Object>(NAME.filename().string());
    load.DRAWING->EMAX = reader.Get_Max_Extent();
    load.DRAWING->EMIN = reader.Get_Min_Extent();
    load.DRAWING->LAYER_LISTS = reader.Release_Control_Of_Layers();
    return load;
}

} // namespace vm::dxf
