// The C exports of qzconvert32 over the module's own reader state. No exception leaves them and
// the library has no static constructors (the state is constant-initialised).
#include "convertlib/qzconvert32.h"

#include "project/QzConvert.h"

#define QZ_EXPORT extern "C" __attribute__((visibility("default")))

QZ_EXPORT uint8_t ReadOldTraverseFile(int32_t hFile)
{
    try {
        const vm::TOldReadOutcome r =
            vm::ModuleOldVersionReader().ReadOldTraverseFile(hFile, vm::TNonFinitePolicy::Forget);
        return r.ReadFinished ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

QZ_EXPORT void GetFileHeader(void* header1290)
{
    if (header1290)
        vm::ModuleOldVersionReader().GetFileHeader(*static_cast<vm::TVornakelMaxAppHeader*>(header1290));
}

QZ_EXPORT void GetProjInfoHeader(void* info1296)
{
    if (info1296)
        vm::ModuleOldVersionReader().GetProjInfoHeader(*static_cast<vm::TVornakelMaxInfoHeader*>(info1296));
}

QZ_EXPORT void GetUTMProjection(void* utm26)
{
    if (utm26)
        vm::ModuleOldVersionReader().GetUTMProjection(*static_cast<vm::TUTMProjectionPacked*>(utm26));
}
