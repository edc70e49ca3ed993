// Reads ASCII DXF files (R12 and later) into layers of the drawing model.
#pragma once

#include "dxf/DXF_Containers.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm::dxf {

/// What went wrong in a read; Ok when nothing did.
enum class DXF_Read_Status {
    Ok,
    Cannot_Open,     ///< the file could not be opened or read
    Binary_File,     ///< binary DXF, which this reader does not read
    Invalid_Value,   ///< a group code, number or integer that does not parse
    No_Entities,     ///< no ENTITIES section, or one that ends before ENDSEC
    Bad_Entity,      ///< an entity that cannot be read, and the read was not continued
    Undefined_Block, ///< an insert of a block the file does not define
    Too_Large,       ///< more vertices, faces or attributes than the model holds
    Self_Insert,     ///< a block that inserts itself, directly or through other blocks
    Too_Deep,        ///< blocks nested more than MAX_INSERT_NESTING levels
    User_Aborted,    ///< the user cancelled after an entity error
    Internal,        ///< anything else (out of memory)
};

/// The one status of a read: code, the message as the user sees it, and the line number in
/// the file where it was found (-1 when no line applies).
struct DXF_Read_Error {
    DXF_Read_Status STATUS = DXF_Read_Status::Ok;
    std::string MESSAGE;
    long LINE = -1;
    bool SHOWN = false; ///< the reader has shown it through its UI (DXF_Reader_UI::Read_Error)
};

/// The reader's exception, caught inside the reader. With a line number of 0 or more the
/// text (cut to 255 bytes) and WHERE (whole: a file's name) end with CR LF and "Error occured
/// at or near line number N".
class DXF_read_exception : public DXF_exception {
  public:
    DXF_read_exception(DXF_Read_Status STATUS, const std::string& TEXT, long LINE, std::string_view WHERE = {});
    DXF_Read_Status STATUS;
    long LINE;
};

/// What the reader shows while it works (the busy box) and asks when an entity is damaged.
/// The default shows nothing, waits for nothing and ends the read at the first damaged entity.
class DXF_Reader_UI {
  public:
    virtual ~DXF_Reader_UI() = default;
    /// A message without progress bar.
    virtual void Thinking(std::string_view /*MSG*/) {}
    /// A message with a progress bar, which Progress moves.
    virtual void Thinking_Bar(std::string_view /*MSG*/) {}
    /// Bytes read so far of the whole file.
    virtual void Progress(std::uint64_t /*DONE*/, std::uint64_t /*TOTAL*/) {}
    virtual void Stopped_Thinking() {}
    /// Keeps a message readable (1500 ms in the program).
    virtual void Message_Delay(int /*MS*/) {}
    /// An entity could not be read: true passes over it, false ends the read
    /// (in the program the user answers OK or Cancel).
    virtual bool Continue_After_Entity_Error(std::string_view /*TEXT*/) { return false; }
    /// An entity the model cannot hold (an insert with more than MAX_ATTRIBS attributes):
    /// the user is told and the read goes on without it.
    virtual void Entity_Message(std::string_view /*TEXT*/) {}
    /// The read ended on a damaged file; the busy box is hidden first. What was read before
    /// stays in the drawing.
    virtual void Read_Error(std::string_view /*TEXT*/) {}
};

class DXF_Reader {
  public:
    /// UI borrowed, may be null.
    explicit DXF_Reader(DXF_Reader_UI* UI = nullptr);
    ~DXF_Reader();
    DXF_Reader(const DXF_Reader&) = delete;
    DXF_Reader& operator=(const DXF_Reader&) = delete;

    /// Receives the names of records and tables passed over (borrowed, may be null).
    void Set_Skipped_List(std::vector<std::string>* SKIPPED) { skipped_ = SKIPPED; }

    /// Reads the file. False with Error() set; what was read before an error stays readable.
    [[nodiscard]] bool Read_File(const std::filesystem::path& NAME);
    /// The same from bytes in memory.
    [[nodiscard]] bool Read_Buffer(std::string_view DATA);
    const DXF_Read_Error& Error() const { return error_; }
    /// Entity errors passed over (after the UI's answer or message), each as its message.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    /// Entity records passed over as this reader does not read their kind (LWPOLYLINE, MTEXT,
    /// HATCH, ...), in the ENTITIES section and in blocks: each kind once, in the order first
    /// met, with how many records of it the file holds.
    const std::vector<std::pair<std::string, long>>& Unread_Entities() const { return unread_; }

    Point3D Get_Min_Extent() const { return MIN_EXTENTS; }
    Point3D Get_Max_Extent() const { return MAX_EXTENTS; }
    /// Hands over the layers read; the reader keeps none.
    std::vector<std::unique_ptr<DXF_Layer>> Release_Control_Of_Layers();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    DXF_Reader_UI* ui_;
    std::vector<std::string>* skipped_ = nullptr;
    DXF_Read_Error error_;
    std::vector<std::string> warnings_;
    std::vector<std::pair<std::string, long>> unread_;
    Point3D MIN_EXTENTS;
    Point3D MAX_EXTENTS;
    std::vector<std::unique_ptr<DXF_Layer>> DXF_LAYERS;

    bool run(std::FILE* FILE, std::string_view DATA, std::uint64_t SIZE, std::string NAME);
};

/// A drawing loaded from a file: the drawing (null only when the file could not be opened)
/// holds whatever was read, also when ERROR is set.
struct DXF_Load {
    std::unique_ptr<DXF_Object> DRAWING;
    DXF_Read_Error ERROR;
    std::vector<std::string> WARNINGS;
    std::vector<std::pair<std::string, long>> UNREAD; ///< DXF_Reader::Unread_Entities
    bool Ok() const { return ERROR.STATUS == DXF_Read_Status::Ok; }
};

/// Reads NAME into a new drawing named after the file. SKIPPED and UI borrowed, may be null.
DXF_Load Create_From_File(const std::filesystem::path& NAME, std::vector<std::string>* SKIPPED = nullptr,
                          DXF_Reader_UI* UI = nullptr);

} // namespace vm::dxf
