// A drawing owns layers, a layer owns entity lists (one per entity class), a list owns its
// entities. Block definitions live in layer "0", list "Block_".
#pragma once

#include "base/FileStatus.h"
#include "dxf/DXF_Structs.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vm::dxf {

class DXF_Layer;
class DXF_Reader_UI;

/// The entities of one class within a layer, in the order they were added.
class Entity_List {
  public:
    Entity_List(std::string L_NAME, DXF_Layer* PARENT) : LIST_NAME(std::move(L_NAME)), PARENT_LAYER(PARENT) {}
    Entity_List(const Entity_List&) = delete;
    Entity_List& operator=(const Entity_List&) = delete;

    std::string LIST_NAME;                             ///< class name of the entities
    DXF_Layer* PARENT_LAYER;                           ///< borrowed
    std::vector<std::unique_ptr<DXF_Entity>> ENTITIES; ///< owned

    bool Add_Entity_To_List(std::unique_ptr<DXF_Entity> ENTITY);
    void Draw_Primitives(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS);
    void Max_Min_Extents(Point3D& EMX, Point3D& EMN) const;
    /// The first block named NAME (exactly) in list order, or null; constant time, so that
    /// linking a drawing's inserts is linear in their number.
    Block_* Find_Block(std::string_view NAME) const;

  private:
    // Blocks by name (their place in the list), built over the entities appended since the
    // last look-up, as reading and merging add them. A hit is checked against the list; a
    // stale hit or a miss indexes the list afresh once, so no removed block is ever returned.
    mutable std::unordered_map<std::string, std::size_t> blocks_by_name_;
    mutable std::size_t indexed_ = 0;
    void index_blocks(bool afresh) const;
};

class DXF_Layer {
  public:
    explicit DXF_Layer(std::string L_NAME) : LAYER_NAME(std::move(L_NAME)) {}
    DXF_Layer(const DXF_Layer&) = delete;
    DXF_Layer& operator=(const DXF_Layer&) = delete;
    ~DXF_Layer();

    std::string LAYER_NAME;                                 ///< compared exactly
    std::int32_t LAYER_COLINX = 0;                          ///< group 62; negative: layer off
    std::vector<std::string> ENTITY_NAMES;                  ///< parallel to ENTITY_LISTS
    std::vector<std::unique_ptr<Entity_List>> ENTITY_LISTS; ///< owned

    /// Files the entity in the list of its class (made when missing). An entity that is
    /// black or BYLAYER takes the layer's colour number, made positive when the layer is off.
    bool Add_Entity_To_Layer(std::unique_ptr<DXF_Entity> ENTITY);
    int Num_Lists() const { return static_cast<int>(ENTITY_LISTS.size()); }
    void Max_Min_Extents(Point3D& EMX, Point3D& EMN) const;
    /// The list named aName (letter case ignored), made empty at the end when missing.
    Entity_List& Create_Or_Find_List_Type(std::string_view aName);
};

/// One line of a drawing's outline, with the layer or list it names (borrowed).
struct Outline_Line {
    std::string TEXT;
    DXF_Layer* LAYER = nullptr;  ///< set on layer lines
    Entity_List* LIST = nullptr; ///< set on entity-list lines
};

/// An in-memory drawing.
class DXF_Object {
  public:
    /// Empty name: "Untitled".
    explicit DXF_Object(std::string aName);
    DXF_Object(const DXF_Object&) = delete;
    DXF_Object& operator=(const DXF_Object&) = delete;

    SCREEN_TO_REAL SCREEN2REAL; ///< kept for the plot window's saves
    std::string DXF_NAME;
    std::vector<std::unique_ptr<DXF_Layer>> LAYER_LISTS; ///< owned
    Point3D EMAX;
    Point3D EMIN;

    int Num_Layers() const { return static_cast<int>(LAYER_LISTS.size()); }
    /// A duplicate name returns the existing layer when DUPS_OK, else DXF_exception.
    DXF_Layer& New_Layer(const std::string& aName, bool DUPS_OK);
    /// A duplicate name raises DXF_exception and LAYER stays with the caller.
    void Add_Layer(std::unique_ptr<DXF_Layer>&& LAYER);
    /// No layer of that name: DXF_exception, ENTITY stays with the caller.
    bool Add_Entity_To_Layer(std::unique_ptr<DXF_Entity>&& ENTITY, const std::string& aName);
    DXF_Layer& Create_Or_Find_Layer(const std::string& aName);
    /// Moves every entity of DXF_ into this drawing (each list's entities arrive in reverse
    /// order) and links the moved inserts to this drawing's blocks.
    void Merge_Files(DXF_Object& DXF_);
    /// Appends the outline: the name, "  layer", "    list" lines.
    void Copy_To_Strings(std::vector<Outline_Line>& LINES) const;
    Point3D Get_Min_Extent() const { return EMIN; }
    Point3D Get_Max_Extent() const { return EMAX; }

    /// Writes the drawing through a temporary file in the same folder and a rename, so a
    /// failed save leaves an existing file as it was. On failure `detail` is one sentence naming
    /// the file and the system's reason ("... Write to the DXF file failed: No space left on device.").
    TFileStatus Save_To_File(const std::filesystem::path& aName);
};

} // namespace vm::dxf
