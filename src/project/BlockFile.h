#pragma once
// TBlockFileReadWrite: the object through which the main window opens and saves one project
// file. One object per open or save; its fields are open to the caller.
//
// Open:  TBlockFileReadWrite f; f.FFileName = path; if (f.ReadTraverseFile().Ok()) take
//        GetFileAppHeader(), FProjInfoHeadEx, FUTMProj, FDatumInfo, FGridCells, FVersion, and
//        warn when !FLineStatus.Ok() (lines cut; FGridCells holds those before the cut), when
//        !FRecordStatus.Ok() (damaged values reset to their defaults) and when
//        !FLayoutStatus.Ok() (damaged version text or line count, read by the bytes) and when
//        !FUnshownStatus.Ok() (the lines hold more than the grid shows).
// Save:  f.FFileName = path; SetCurAppHeader(own header); set FDatumInfo, FUTMProj,
//        FProjInfoHeadEx; AssignLineStrings(grid lines); check WriteTraverseFile().

#include "model/Records.h"
#include "project/ProjectFile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vm {

class TBlockFileReadWrite {
  public:
    explicit TBlockFileReadWrite(std::filesystem::path fileName = {}) : FFileName(std::move(fileName)) {}
    TBlockFileReadWrite(const TBlockFileReadWrite&) = delete;
    TBlockFileReadWrite& operator=(const TBlockFileReadWrite&) = delete;

    /// Reads FFileName. Ok when the file was taken as a project file; then the records, the
    /// lines and FVersion are filled. On failure the records and lines are left as they were
    /// (FVersion is set once the signature passed). A current file cut inside its grid lines
    /// is Ok, with FLineStatus saying where the lines end.
    [[nodiscard]] TProjectStatus ReadTraverseFile();
    TVornakelMaxAppHeaderPacked GetFileAppHeader() const { return FFileAppHeader; }
    void SetCurAppHeader(const TVornakelMaxAppHeaderPacked& header) { FCurAppHeader = header; }
    /// Borrows `lines` for the next write; they must outlive it.
    void AssignLineStrings(const std::vector<std::string>& lines) { FBorrowedLines = &lines; }
    /// Writes FCurAppHeader, FProjInfoHeadEx, FDatumInfo, FUTMProj and the lines (borrowed ones if
    /// assigned, else FGridCells) through a temporary file; an existing file is replaced only when
    /// every byte was written. FSuccess receives the outcome.
    [[nodiscard]] TProjectStatus WriteTraverseFile();

    bool FSuccess = false;
    std::vector<std::string> FGridCells; ///< lines of the last read
    TVornakelMaxAppHeaderPacked FCurAppHeader{};
    TVornakelMaxAppHeaderPacked FFileAppHeader{};
    TVornakelMaxInfoHeaderPackedEx FProjInfoHeadEx{};
    TDatumInfo FDatumInfo{};
    TUTMProjectionPacked FUTMProj{};
    std::filesystem::path FFileName;
    double FVersion = 0;           ///< V + R / 100 of the file's version text; 0 until a signature passed
    TFileVersion FVersionParts;    ///< the same as integers, for comparisons
    TProjectStatus FLineStatus;    ///< not Ok when the last read's grid lines were cut
    TProjectStatus FRecordStatus;  ///< not Ok when record values were not finite and were reset
    TProjectStatus FLayoutStatus;  ///< not Ok when the version text or the line count was damaged
    TProjectStatus FUnshownStatus; ///< not Ok when the lines hold more than the grid shows

  private:
    const std::vector<std::string>* FBorrowedLines = nullptr; ///< non-owning
};

} // namespace vm
