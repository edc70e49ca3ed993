// The in-memory model of a DXF drawing: entity classes. Containers are in DXF_Containers.h.
#pragma once

#include "dxf/DXF_Canvas.h"
#include "dxf/DXF_Text.h"
#include "dxf/DXF_Utils.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vm::dxf {

inline constexpr int MAX_VERTICES_PER_POLYLINE = 8192; ///< vertices of one polyline or mesh
inline constexpr int MAX_ATTRIBS = 16;                 ///< attributes of one insert
inline constexpr int MAX_POLYFACE_FACES = 4096;        ///< faces of one polyface mesh
inline constexpr int MAX_INSERT_NESTING = 32;          ///< deepest insert-in-block drawn
inline constexpr long DRAW_COST_OF_CURVE = 8;          ///< a circle or arc, in lines drawn
inline constexpr long DRAW_COST_OF_TEXT = 4;           ///< a text, in lines drawn
inline constexpr long DRAW_COST_OF_FILL = 16;          ///< a filled solid, in lines drawn
inline constexpr std::int32_t BYLAYER = 256;           ///< colour number "colour of the layer"
inline constexpr int DEF_COLS = 12;                    ///< highest index of DXF_LAYER_COLOURS
inline constexpr double DEGREETORADIANS = 0.0174532925199433;

/// The library's display colours ($BBGGRR) by DXF colour number modulo 13. This is the
/// library's own short table, not the AutoCAD palette.
inline constexpr std::array<Colour, DEF_COLS + 1> DXF_LAYER_COLOURS = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                                                       0xFF0000, 0x800080, 0x000000, 0x008080, 0xFF00FF,
                                                                       0x808000, 0x808080, 0x808080};

/// Display colour of a DXF colour number. A negative number (a layer switched off) takes the
/// colour of its absolute value.
Colour colour_of_index(std::int32_t COL);

class Entity_List;
class Block_;
class Insert_;

/// Marks a pixel with a diagonal cross covering x-2..x+2, y-2..y+2.
void draw_cross(DXF_Canvas& ACANVAS, ScreenPoint P1);

/// Base of every entity. Entities are owned by an entity list, a block or an insert.
class DXF_Entity {
  public:
    DXF_Entity();
    virtual ~DXF_Entity();
    DXF_Entity(const DXF_Entity&) = delete;
    DXF_Entity& operator=(const DXF_Entity&) = delete;

    Colour COLOUR = 0;               ///< display colour ($BBGGRR)
    std::int32_t COLINX = 0;         ///< DXF colour number, group 62
    std::unique_ptr<Matrix> OCS_WCS; ///< object-to-world matrix, null when none

    /// Entities alive in this process (a leak check for tests).
    static long ENTITIES_IN_EXISTENCE();

    /// Class name ("Line_", "Insert_", ...): the name of the entity list it is filed in.
    virtual const char* CLASS_NAME() const = 0;

    /// Arbitrary axis algorithm: no matrix for the world Z axis, otherwise rows Ax, Ay, N.
    /// A zero direction raises DXF_exception.
    virtual void INIT_OCS_WCS_MATRIX(const Point3D& OCSAXIS);
    /// Extrusion direction, groups 210, 220, 230: the matrix's N row, the world Z axis
    /// without a matrix.
    virtual Point3D OCS_AXIS() const;
    /// Blocks and inserts only: find the blocks of the drawing in BLIST (borrowed).
    virtual void UPDATE_BLOCK_LINKS(const Entity_List* BLIST);
    virtual void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS);
    virtual void DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS);
    /// What drawing it costs against the canvas's limit (MAX_DRAWN_ENTITIES), about in the
    /// time of drawing a line: 1 here; vertices, faces and attributes, circles, texts and
    /// filled solids more. The members of an inserted block count on their own.
    virtual long DRAW_COST() const { return 1; }
    /// COLINX := COL; COLOUR from the colour table.
    void SETCOLOUR_INDEX(std::int32_t COL);
    /// COLOUR := COL; COLINX := the highest table index of that colour, else 0.
    void SETCOLOUR(Colour COL);
    virtual void TRANSLATE(const Point3D& T);
    /// Rounds the coordinates chosen by MASK (1 X, 2 Y, 4 Z) to 1/EPSILON, halves to even.
    virtual void QUANTIZE_COORDS(double EPSILON, std::uint8_t MASK);
    virtual int COUNT_POINTS() const { return 1; }
    virtual int COUNT_LINES() const { return 0; }
    virtual int COUNT_POLYS_OPEN() const { return 0; }
    virtual int COUNT_POLYS_CLOSED() const { return 0; }
    /// DXF record name: the class name upper-cased without its last character.
    virtual std::string PROPER_NAME() const;
    /// Groups N, N+10, N+20 with the coordinates of P.
    void WRITE_DXF_POINT(DXF_Out& IO, int N, const Point3D& P) const;
    /// Writes the record. The base writes the common head: 0 name, 8 layer, 62 colour and
    /// 210/220/230 when the entity has a matrix. Raises DXF_exception on a failed write.
    virtual void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN);
    /// Description text, at most 255 characters, CR LF between lines.
    virtual std::string DETAILS() const;
    virtual void MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const;
    virtual double CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D& P) const;
    virtual Point3D CLOSEST_VERTEX(const Point3D& P) const;
    virtual bool IS_POINT_INSIDE_OBJECT2D(const Point3D& /*P*/) const { return false; }
    virtual bool MOVE_POINT(const Point3D& /*P*/, const Point3D& /*NEWPOINT*/) { return false; }

  protected:
    /// "WCS" or "OCS Axis (x, y, z)".
    std::string axis_text() const;
    /// Drawing step: own matrix with the handed-down one, pen colour.
    const Matrix* begin_draw(DXF_Canvas& ACANVAS, const Matrix* OCS, Matrix& storage) const;
    [[noreturn]] void abstract_operation(const char* name) const;
};

/// DXF POINT; base of every entity with one reference point.
class Point_ : public DXF_Entity {
  public:
    Point_(const Point3D& OCSAXIS, const Point3D& P, std::int32_t COL);
    Point3D P1; ///< the point (start, centre, insertion point), groups 10, 20, 30

    const char* CLASS_NAME() const override { return "Point_"; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void TRANSLATE(const Point3D& T) override;
    void QUANTIZE_COORDS(double EPSILON, std::uint8_t MASK) override;
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
    void MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const override;
    double CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D& P) const override;
    Point3D CLOSEST_VERTEX(const Point3D& P) const override;
    bool MOVE_POINT(const Point3D& P, const Point3D& NEWPOINT) override;

  protected:
    /// Head and groups 10/20/30.
    void write_point_record(DXF_Out& IO, std::string_view LAYER);
};

/// DXF LINE. Never has a matrix.
class Line_ : public Point_ {
  public:
    Line_(const Point3D& P_1, const Point3D& P_2, std::int32_t COL);
    Point3D P2; ///< end point, groups 11, 21, 31

    const char* CLASS_NAME() const override { return "Line_"; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void TRANSLATE(const Point3D& T) override;
    void QUANTIZE_COORDS(double EPSILON, std::uint8_t MASK) override;
    int COUNT_POINTS() const override { return 2; }
    int COUNT_LINES() const override { return 1; }
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
    void MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const override;
    double CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D& P) const override;
    Point3D CLOSEST_VERTEX(const Point3D& P) const override;
    bool MOVE_POINT(const Point3D& P, const Point3D& NEWPOINT) override;
};

/// DXF CIRCLE.
class Circle_ : public Point_ {
  public:
    Circle_(const Point3D& OCSAXIS, const Point3D& P_1, double RADIUS_, std::int32_t COL);
    double RADIUS;                ///< drawing units, group 40
    Point3D SCALEFACTOR{1, 1, 1}; ///< set by an enclosing block; never written

    const char* CLASS_NAME() const override { return "Circle_"; }
    long DRAW_COST() const override { return DRAW_COST_OF_CURVE; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    /// Arc of a whole-pixel circle; angles in degrees counter-clockwise, screen Y down.
    static void DrawArc(DXF_Canvas& ACANVAS, ScreenPoint CENTER, int CRADIUS, double DSTARTDEGREES,
                        double DSWEEPDEGREES);
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
    void MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const override;
    bool IS_POINT_INSIDE_OBJECT2D(const Point3D& P) const override;
};

/// DXF ARC; angles in radians counter-clockwise from the object X axis.
class Arc_ : public Circle_ {
  public:
    /// SA, EA in degrees.
    Arc_(const Point3D& OCSAXIS, const Point3D& P_1, double RADIUS_, double SA, double EA, std::int32_t COL);
    double ANGLE1; ///< start, radians (group 50 in degrees)
    double ANGLE2; ///< end, radians (group 51 in degrees)

    const char* CLASS_NAME() const override { return "Arc_"; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
    void MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const override;
    bool IS_POINT_INSIDE_OBJECT2D(const Point3D& /*P*/) const override { return false; }
};

enum TVERALIGNMENT { VA_TOP = 0, VA_BOTTOM = 1, VA_CENTER = 2 };

/// DXF TEXT. Drawn rotated at a pixel size that follows the zoom.
class Text_ : public Point_ {
  public:
    /// AP equal to ORIGIN3D means "draw from P". VA is not stored (VER_ALIGN starts VA_TOP).
    Text_(const Point3D& OCSAXIS, const Point3D& P, const Point3D& AP, std::string SS, double HEIGHT, std::int32_t COL,
          std::int32_t HA, TVERALIGNMENT VA);
    double H;               ///< height in drawing units; written halved in group 40
    std::string TEXTSTR;    ///< UTF-8, group 1
    double ROTATION = 0;    ///< reading direction, degrees clockwise from +Y (90: right)
    Point3D ALIGN_PT;       ///< the point the text is drawn from
    std::int32_t HOR_ALIGN; ///< group 72: 0 left, 2 right, 6 centre
    TVERALIGNMENT VER_ALIGN = VA_TOP;

    const char* CLASS_NAME() const override { return "Text_"; }
    long DRAW_COST() const override { return DRAW_COST_OF_TEXT; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    /// Draws T placed through PLACEMENT (null: plain drawing coordinates).
    void DrawRotatedText(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* PLACEMENT,
                         std::string_view T);
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;

  protected:
    void write_text_record(DXF_Out& IO, std::string_view LAYER);
};

/// Where an attribute's DXF insertion point lies, in drawing units: 7 units along the reading
/// direction from ALIGN_PT, lowered by the vertical alignment (VA_CENTER half the height
/// H, VA_BOTTOM all of it). The same place the screen drawing puts the text's corner,
/// whatever the zoom.
Point3D attrib_insertion_point(const Point3D& ALIGN_PT, double ROTATION, double H, TVERALIGNMENT VER_ALIGN);
/// The inverse, for reading an attribute back.
Point3D attrib_align_point(const Point3D& INSERTION, double ROTATION, double H, TVERALIGNMENT VER_ALIGN);

/// DXF ATTRIB: a tagged text carried by an insert.
class Attrib_ : public Text_ {
  public:
    Attrib_(const Point3D& OCSAXIS, const Point3D& P, const Point3D& AP, std::string SS, std::string TAG,
            std::int32_t FLAG70, std::int32_t FLAG72, double HEIGHT, std::int32_t COL);
    std::string TAGSTR; ///< group 2
    bool VISIBLE;       ///< group 70 bit 1 clear

    const char* CLASS_NAME() const override { return "Attrib_"; }
    /// Attributes hold drawing coordinates: the enclosing insert's OCS is not applied.
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    /// Insertion point from attrib_insertion_point (never from the screen).
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
};

/// DXF ATTDEF: an attribute definition with a prompt. Never drawn.
class Attdef_ : public Attrib_ {
  public:
    Attdef_(const Point3D& OCSAXIS, const Point3D& P, const Point3D& AP, std::string SS, std::string TAG,
            std::string PROMPT, std::int32_t FLAG70, std::int32_t FLAG72, double HEIGHT, std::int32_t COL);
    std::string PROMPTSTR; ///< group 3

    const char* CLASS_NAME() const override { return "Attdef_"; }
    long DRAW_COST() const override { return 1; }
    void DRAW(DXF_Canvas&, const REAL_TO_SCREEN&, const Matrix*) override {}
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
};

/// Why an insert cannot be linked to its block.
enum class Block_Link_Error {
    Not_Found, ///< no block of that name
    Cycle,     ///< the block inserts itself, directly or through other blocks
    Too_Deep,  ///< blocks nested more than MAX_INSERT_NESTING levels
};

/// Raised by linking; the message says what is wrong in the user's words.
class DXF_block_exception : public DXF_exception {
  public:
    DXF_block_exception(Block_Link_Error KIND_, const std::string& TEXT) : DXF_exception(TEXT), KIND(KIND_) {}
    Block_Link_Error KIND;
    const Insert_* AT = nullptr; ///< the innermost insert that could not be linked
};

/// DXF BLOCK ... ENDBLK: a named group of member entities.
class Block_ : public DXF_Entity {
  public:
    Block_(std::string BNAME, const Point3D& REFPOINT);
    std::string NAME;                                  ///< group 2, compared exactly
    Point3D BASEPOINT;                                 ///< groups 10, 20, 30
    std::vector<std::unique_ptr<DXF_Entity>> ENTITIES; ///< members in file order
    Point3D SCALEFACTOR{1, 1, 1};                      ///< handed to member circles; drawing takes the insert's scale

    const char* CLASS_NAME() const override { return "Block_"; }
    /// Links the member inserts once per block list, however many inserts place the block;
    /// DXF_block_exception when a block is missing or inserts itself. Nesting deeper than
    /// MAX_INSERT_NESTING is found here (INSERT_LEVELS) and refused by the insert that places
    /// the outermost block of it, so the message names that block however the file orders them.
    void UPDATE_BLOCK_LINKS(const Entity_List* BLIST) override;
    /// Levels of inserts within the block (0 without inserts), found by linking; above
    /// MAX_INSERT_NESTING it is MAX_INSERT_NESTING + 1, however deep the nesting goes.
    int INSERT_LEVELS() const { return insert_levels_; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
    void MAX_MIN_EXTENTS(Point3D&, Point3D&) const override {}
    double CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D&) const override { return 1e9; }
    Point3D CLOSEST_VERTEX(const Point3D&) const override { return {1e9, 1e9, 1e9}; }

    /// A sphere in the block's own coordinates that holds everything drawing the block draws,
    /// so that an insert can pass over a block wholly outside the view. Not KNOWN when a
    /// member draws where the placement does not put it (attributes) or cannot be measured.
    struct Reach {
        Point3D CENTRE;
        double RADIUS = 0;
        bool KNOWN = false;
    };
    /// Found on first use and again when SCALEFACTOR changes.
    const Reach& MEMBER_REACH() const;

  private:
    mutable Reach reach_;
    mutable bool reach_found_ = false;
    mutable bool reach_finding_ = false;
    mutable double reach_scale_ = 0;
    const Entity_List* linked_to_ = nullptr; ///< the block list its inserts are linked against
    bool linking_ = false;                   ///< its inserts are being linked (a cycle if met again)
    int insert_levels_ = 0;
};

/// DXF INSERT: a block placed at P1, scaled and rotated, with up to 16 attributes.
class Insert_ : public Point_ {
  public:
    /// ROT in degrees. More than MAX_ATTRIBS attributes raise DXF_exception and leave ATTS
    /// with the caller.
    Insert_(const Point3D& OCSAXIS, const Point3D& P, const Point3D& S_F, double ROT, std::int32_t COL,
            std::vector<std::unique_ptr<Attrib_>>&& ATTS, std::string BLOCK);
    std::vector<std::unique_ptr<Attrib_>> ATTRIBS; ///< owned, at most MAX_ATTRIBS
    std::string BLOCKNAME;                         ///< group 2; empty: none
    Point3D AXIS;                                  ///< extrusion direction, groups 210, 220, 230
    Point3D SCALE;                                 ///< groups 41, 42, 43
    double ROTATION = 0;                           ///< radians counter-clockwise (group 50 deg)
    mutable Block_* BLOCKPTR = nullptr;            ///< borrowed, found on first use
    const Entity_List* BLOCKLIST = nullptr;        ///< borrowed, the drawing's blocks

    int NUM_ATTRIBS() const { return static_cast<int>(ATTRIBS.size()); }
    const char* CLASS_NAME() const override { return "Insert_"; }
    /// Placement: rotate, scale, move to P1, then carry from the OCS into the world. Made on
    /// first use (PLACEMENT), not here: a site plan reads hundreds of thousands of inserts, and
    /// the matrix would nearly double the memory each takes.
    void INIT_OCS_WCS_MATRIX(const Point3D& OCSAXIS) override;
    /// The placement matrix (OCS_WCS), made now when it is not made yet.
    const Matrix* PLACEMENT() const;
    void DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    Point3D OCS_AXIS() const override { return AXIS; }
    void UPDATE_BLOCK_LINKS(const Entity_List* BLIST) override;
    long DRAW_COST() const override { return 1 + DRAW_COST_OF_TEXT * NUM_ATTRIBS(); }
    /// The block placed; DXF_exception "Block reference NAME not found" when there is none.
    Block_& BLOCK() const;
    /// "Block NAME is nested more than MAX_INSERT_NESTING levels deep".
    static std::string TOO_DEEP_TEXT(std::string_view NAME);
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;

  private:
    friend class Block_;
    /// Finds the block and links the inserts within it; no depth check (UPDATE_BLOCK_LINKS).
    Block_& link_block(const Entity_List* BLIST);
};

/// DXF POLYLINE (3-D), open or closed.
class Polyline_ : public DXF_Entity {
  public:
    /// At least one point. Open with first == last (and more than one point): closed, the
    /// repeated end point dropped.
    Polyline_(const Point3D& OCSAXIS, std::span<const Point3D> POINTS, std::int32_t COL, bool CLOSED_);
    bool CLOSED = false;
    std::vector<Point3D> POLYPOINTS; ///< the vertices

    int NUMVERTICES() const { return static_cast<int>(POLYPOINTS.size()); }
    const char* CLASS_NAME() const override { return "Polyline_"; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void DRAWVERTICES(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void TRANSLATE(const Point3D& T) override;
    void QUANTIZE_COORDS(double EPSILON, std::uint8_t MASK) override;
    int COUNT_POINTS() const override { return NUMVERTICES(); }
    int COUNT_LINES() const override { return NUMVERTICES(); }
    long DRAW_COST() const override { return std::max(1, NUMVERTICES()); }
    int COUNT_POLYS_OPEN() const override { return CLOSED ? 0 : 1; }
    int COUNT_POLYS_CLOSED() const override { return CLOSED ? 1 : 0; }
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
    void MAX_MIN_EXTENTS(Point3D& EMX, Point3D& EMN) const override;
    double CLOSEST_VERTEX_SQUARE_DISTANCE_2D(const Point3D& P) const override;
    /// Without vertices: P itself.
    Point3D CLOSEST_VERTEX(const Point3D& P) const override;
    bool MOVE_POINT(const Point3D& P, const Point3D& NEWPOINT) override;
    bool IS_POINT_INSIDE_OBJECT2D(const Point3D& P) const override;

  protected:
    struct Keep_All_Points {};
    /// Stores every point as given (meshes, whose counts must stay M x N).
    Polyline_(Keep_All_Points, std::span<const Point3D> POINTS, std::int32_t COL);
    std::vector<ScreenPoint> map_vertices(const REAL_TO_SCREEN& MAP_FN, const Matrix* T) const;
};

/// DXF 3DFACE: three or four corners, no matrix.
class Face3D_ : public Polyline_ {
  public:
    Face3D_(std::span<const Point3D> POINTS, std::int32_t COL, bool CLOSED_);
    const char* CLASS_NAME() const override { return "Face3D_"; }
    std::string PROPER_NAME() const override { return "3DFACE"; }
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;

  protected:
    void write_face(DXF_Out& IO, std::string_view LAYER, std::string_view NAME);
};

/// DXF SOLID: a filled face with a thickness. Its corners are kept in file order; four
/// corners run around the shape as 1, 2, 4, 3.
class Solid_ : public Face3D_ {
  public:
    Solid_(const Point3D& OCSAXIS, std::span<const Point3D> POINTS, std::int32_t COL, double T);
    double THICKNESS; ///< group 39

    const char* CLASS_NAME() const override { return "Solid_"; }
    long DRAW_COST() const override { return DRAW_COST_OF_FILL; }
    /// Filled through the corners 1, 2, 4, 3 (1, 2, 3 for three corners).
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    std::string PROPER_NAME() const override { return "SOLID"; }
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
};

/// POLYLINE of M x N vertices stored row by row (index i * N + j).
class Polygon_mesh_ : public Polyline_ {
  public:
    /// POINTS must hold exactly MC * NC points (DXF_exception otherwise); none is dropped.
    Polygon_mesh_(std::span<const Point3D> POINTS, std::int32_t MC, std::int32_t NC, std::int32_t CLOSEBITS,
                  std::int32_t COL);
    std::int32_t M;
    std::int32_t N;
    bool CLOSEM; ///< flag bit 1
    bool CLOSEN; ///< flag bit 32

    const char* CLASS_NAME() const override { return "Polygon_mesh_"; }
    std::string PROPER_NAME() const override { return "POLYLINE"; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
};

/// Up to four vertex indices counted from 0; a negative index ends the face.
struct POLYFACE {
    std::array<std::int32_t, 4> NF{-1, -1, -1, -1};
};

/// POLYLINE holding a vertex list and faces on it.
class Polyface_mesh_ : public Polyline_ {
  public:
    /// A face index at or past the vertex count raises DXF_exception.
    Polyface_mesh_(std::span<const Point3D> POINTS, std::span<const POLYFACE> FACES, std::int32_t COL);
    std::vector<POLYFACE> FACELIST;

    int NUMFACES() const { return static_cast<int>(FACELIST.size()); }
    long DRAW_COST() const override { return static_cast<long>(NUMVERTICES()) + NUMFACES(); }
    const char* CLASS_NAME() const override { return "Polyface_mesh_"; }
    std::string PROPER_NAME() const override { return "POLYLINE"; }
    void DRAW(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS) override;
    void WRITE_TO_DXF(DXF_Out& IO, std::string_view LAYER, const SCREEN_TO_REAL& MAP_FN) override;
    std::string DETAILS() const override;
};

} // namespace vm::dxf
