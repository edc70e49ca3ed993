// Layers, entity lists and the drawing object. Entity lists are matched ignoring letter
// case, layers exactly.
#include "dxf/DXF_Containers.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace vm::dxf {

bool Entity_List::Add_Entity_To_List(std::unique_ptr<DXF_Entity> ENTITY)
{
    ENTITIES.push_back(std::move(ENTITY));
    return true;
}

// Every entity is counted against the canvas's limit before it is drawn. Once Count_Drawn refuses
// one, the rest of the list is skipped, so a stopped drawing stays stopped.
void Entity_List::Draw_Primitives(DXF_Canvas& ACANVAS, const REAL_TO_SCREEN& MAP_FN, const Matrix* OCS)
{
    for (auto& e : ENTITIES) {
        if (!ACANVAS.Count_Drawn(e->DRAW_COST()))
            return;
        e->DRAW(ACANVAS, MAP_FN, OCS);
    }
}

void Entity_List::index_blocks(bool afresh) const
{
    // A list that is shorter than the part already indexed has lost entities, so the index starts
    // over. Otherwise only the entities appended since the last call are scanned.
    if (afresh || indexed_ > ENTITIES.size()) {
        blocks_by_name_.clear();
        indexed_ = 0;
    }
    // try_emplace keeps the first index stored for a name, matching Find_Block's "first in list
    // order" when two blocks share a name.
    for (; indexed_ < ENTITIES.size(); ++indexed_)
        if (auto* b = dynamic_cast<Block_*>(ENTITIES[indexed_].get()))
            blocks_by_name_.try_emplace(b->NAME, indexed_); // the first of a name stays
}

Block_* Entity_List::Find_Block(std::string_view NAME) const
{
    const std::string key(NAME);
    // The first pass uses the incremental index. Suppose block "A" was indexed at 3 and entity 3
    // is now another entity or another name: the check below fails, and the second pass rebuilds
    // the whole index before giving up. Block names are compared exactly, unlike list names.
    for (const bool afresh : {false, true}) {
        index_blocks(afresh);
        if (const auto it = blocks_by_name_.find(key); it != blocks_by_name_.end() && it->second < ENTITIES.size())
            if (auto* b = dynamic_cast<Block_*>(ENTITIES[it->second].get()); b && b->NAME == NAME)
                return b;
    }
    return nullptr;
}

void Entity_List::Max_Min_Extents(Point3D& EMX, Point3D& EMN) const
{
    for (const auto& e : ENTITIES)
        e->MAX_MIN_EXTENTS(EMX, EMN);
}

DXF_Layer::~DXF_Layer()
{
    while (!ENTITY_LISTS.empty()) // last list first
        ENTITY_LISTS.pop_back();
}

Entity_List& DXF_Layer::Create_Or_Find_List_Type(std::string_view aName)
{
    // Entities name their class in one spelling: the exact match is the one to try first.
    for (std::size_t i = 0; i < ENTITY_NAMES.size(); ++i)
        if (ENTITY_NAMES[i] == aName || EqualsIgnoringAsciiCase(ENTITY_NAMES[i], aName))
            return *ENTITY_LISTS[i];
    // A new list is appended to ENTITY_LISTS and its name to ENTITY_NAMES in the same step, so
    // that both keep the same index; the check after it enforces that.
    ENTITY_LISTS.push_back(std::make_unique<Entity_List>(std::string(aName), this));
    ENTITY_NAMES.emplace_back(aName);
    if (ENTITY_LISTS.size() != ENTITY_NAMES.size())
        throw DXF_exception("Entity list ID mismatch");
    return *ENTITY_LISTS.back();
}

bool DXF_Layer::Add_Entity_To_Layer(std::unique_ptr<DXF_Entity> ENTITY)
{
    Entity_List& list = Create_Or_Find_List_Type(ENTITY->CLASS_NAME());
    // Entities with colour 0 or BYLAYER take the layer's colour number. INT32_MIN has no positive
    // counterpart in int32_t, so it becomes 0 instead of being negated. For example, a layer that
    // is off with -5 gives 5.
    if (ENTITY->COLOUR == 0 || ENTITY->COLINX == BYLAYER)
        // A layer switched off keeps its colour as a negative number; an entity's colour
        // number is never negative.
        ENTITY->SETCOLOUR_INDEX(LAYER_COLINX == INT32_MIN ? 0 : LAYER_COLINX < 0 ? -LAYER_COLINX : LAYER_COLINX);
    list.Add_Entity_To_List(std::move(ENTITY));
    return true;
}

void DXF_Layer::Max_Min_Extents(Point3D& EMX, Point3D& EMN) const
{
    for (const auto& l : ENTITY_LISTS)
        l->Max_Min_Extents(EMX, EMN);
}

DXF_Object::DXF_Object(std::string aName) : DXF_NAME(aName.empty() ? "Untitled" : std::move(aName)) {}

// Layer names are compared exactly, in creation order, so the first layer with a matching name is
// returned.
DXF_Layer& DXF_Object::New_Layer(const std::string& aName, bool DUPS_OK)
{
    for (auto& l : LAYER_LISTS)
        if (l->LAYER_NAME == aName) {
            if (!DUPS_OK)
                throw DXF_exception("Attempted to create layer with existing name");
            return *l;
        }
    LAYER_LISTS.push_back(std::make_unique<DXF_Layer>(aName));
    return *LAYER_LISTS.back();
}

void DXF_Object::Add_Layer(std::unique_ptr<DXF_Layer>&& LAYER)
{
    for (auto& l : LAYER_LISTS)
        if (l->LAYER_NAME == LAYER->LAYER_NAME)
            throw DXF_exception("Attempted to add layer with existing name");
    LAYER_LISTS.push_back(std::move(LAYER));
}

bool DXF_Object::Add_Entity_To_Layer(std::unique_ptr<DXF_Entity>&& ENTITY, const std::string& aName)
{
    for (auto& l : LAYER_LISTS)
        if (l->LAYER_NAME == aName)
            return l->Add_Entity_To_Layer(std::move(ENTITY));
    throw DXF_exception("Attempted to add to unnamed layer");
}

DXF_Layer& DXF_Object::Create_Or_Find_Layer(const std::string& aName)
{
    return New_Layer(aName, true);
}

void DXF_Object::Merge_Files(DXF_Object& DXF_)
{
    // This drawing's block list is found or created before anything moves, so every moved insert
    // links against the blocks in layer "0" of the target drawing.
    Entity_List& blocks = Create_Or_Find_Layer("0").Create_Or_Find_List_Type("Block_");
    for (auto& from_layer : DXF_.LAYER_LISTS) {
        DXF_Layer& to_layer = Create_Or_Find_Layer(from_layer->LAYER_NAME);
        for (auto& from_list : from_layer->ENTITY_LISTS) {
            Entity_List& to_list = to_layer.Create_Or_Find_List_Type(from_list->LIST_NAME);
            auto& src = from_list->ENTITIES;
            // Taking from the back and popping avoids shifting the source vector, which is why
            // each list arrives reversed.
            while (!src.empty()) {
                std::unique_ptr<DXF_Entity> e = std::move(src.back());
                src.pop_back();
                // The raw pointer is kept because e is emptied by the move into to_list.
                DXF_Entity* moved = e.get();
                to_list.ENTITIES.push_back(std::move(e));
                // A linking exception (missing block, self-insertion, too deep) ends the merge,
                // leaving the entities moved so far in this drawing.
                if (auto* ins = dynamic_cast<Insert_*>(moved))
                    ins->UPDATE_BLOCK_LINKS(&blocks);
            }
        }
    }
}

void DXF_Object::Copy_To_Strings(std::vector<Outline_Line>& LINES) const
{
    // The drawing's own line carries no layer or list; layer lines carry their layer and list
    // lines their list, so a selected line leads back to what it names.
    LINES.push_back({DXF_NAME, nullptr, nullptr});
    for (const auto& l : LAYER_LISTS) {
        LINES.push_back({"  " + l->LAYER_NAME, l.get(), nullptr});
        for (const auto& list : l->ENTITY_LISTS)
            LINES.push_back({"    " + list->LIST_NAME, nullptr, list.get()});
    }
}

} // namespace vm::dxf
