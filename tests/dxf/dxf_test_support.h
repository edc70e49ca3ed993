// Shared helpers of the drawing library's tests: an independent reader (ezdxf) and a view of
// our drawings in the same line format as tests/dxf/ezdxf_view.py.
#pragma once

#include "dxf/DXF_Containers.h"
#include "dxf/DXF_read.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vm::dxf::test {

/// Result of a command: exit status and standard output.
struct Run_Result {
    int STATUS = -1;
    std::string OUT;
};

/// Runs tests/dxf/ezdxf_view.py with ARGS through Debian's python.
Run_Result ezdxf(const std::string& ARGS);

/// True when python3-ezdxf can be used. With CI=true a missing ezdxf fails the calling test
/// (through ADD_FAILURE) instead of letting it skip.
bool ezdxf_available();

/// One entry per entity (its lines joined), sorted: blocks first, then the model.
std::vector<std::string> our_view(const DXF_Object& DRAWING);
std::vector<std::string> ezdxf_view(const std::filesystem::path& FILE);

/// A fresh scratch folder under the build tree for one test.
std::filesystem::path scratch_dir(const std::string& NAME);

std::string read_bytes(const std::filesystem::path& FILE);
void write_bytes(const std::filesystem::path& FILE, const std::string& BYTES);

/// Reads DXF text from memory into a drawing; the error is in ERROR.
DXF_Load load_text(const std::string& TEXT, DXF_Reader_UI* UI = nullptr);

} // namespace vm::dxf::test
