// The project file object the main window reads and writes through.
#include "project/BlockFile.h"

namespace vm {

TProjectStatus TBlockFileReadWrite::ReadTraverseFile()
{
    TProjectReadResult r = ReadProjectFile(FFileName);
    if (r.signaturePassed) {
        FVersionParts = r.version;
        FVersion = r.version.AsDouble();
    }
    // The version fields above are filled before this check, so a file that passed its signature
    // but failed later still reports FVersion while the records and lines keep their earlier
    // values.
    if (!r.status.Ok())
        return std::move(r.status);
    FFileAppHeader = r.records.AppHeader;
    FProjInfoHeadEx = r.records.ProjInfo;
    FDatumInfo = r.records.Datum;
    FUTMProj = r.records.Utm;
    // r is local and unused afterwards, so its vectors and statuses are moved rather than copied.
    FGridCells = std::move(r.lines);
    FLineStatus = std::move(r.lineStatus);
    FRecordStatus = std::move(r.recordStatus);
    FLayoutStatus = std::move(r.layoutStatus);
    FUnshownStatus = std::move(r.unshownStatus);
    return {};
}

TProjectStatus TBlockFileReadWrite::WriteTraverseFile()
{
    FSuccess = false;
    const TProjectRecords records{FCurAppHeader, FProjInfoHeadEx, FDatumInfo, FUTMProj};
    // Lines borrowed through AssignLineStrings win over FGridCells; the pointer is not cleared
    // here, so later writes reuse the same borrowed vector.
    const std::vector<std::string>& lines = FBorrowedLines ? *FBorrowedLines : FGridCells;
    TProjectStatus s = WriteProjectFile(FFileName, records, lines);
    FSuccess = s.Ok();
    return s;
}

} // namespace vm
