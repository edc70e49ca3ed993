// Line and group reading of the DXF reader (private to the reader).
#pragma once

#include "DXF_read.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace vm::dxf::detail {

/// One text line as the reader keeps it: at most 255 bytes, CR bytes removed.
struct Line_Text {
    char BYTES[MAX_TEXT_BYTES + 1];
    std::size_t LEN = 0;
    std::string_view view() const { return {BYTES, LEN}; }
};

/// Reads groups (code line, value line) from a file in 1 MiB blocks or from memory. Lines
/// end at LF; every CR is dropped; a longer line keeps its first 255 bytes. A last line
/// without a line break does not count.
class Group_Source {
  public:
    Group_Source(std::FILE* FILE, std::string_view DATA, std::uint64_t SIZE, DXF_Reader_UI* UI);

    /// Next group code; -2 at the end of the file. A code line that is no integer ends the
    /// data there: it and every later call give -2.
    int Next();
    /// The data has ended (end of file or a code line that is no integer).
    bool Ended() const { return ended_; }
    /// Pushes the current group back; the next Next() returns it again.
    void Back() { back_ = true; }
    int Code() const { return code_; }
    std::string_view Value() const { return value_.view(); }
    /// The value as a finite double (blanks and tabs trimmed, exponents accepted).
    double Real() const;
    /// The value as a 32-bit integer.
    std::int32_t Int() const;
    long Line_Num() const { return line_num_; }
    /// The first bytes of the data (the binary DXF check).
    std::string_view Peek(std::size_t N);

  private:
    bool get_line(Line_Text& OUT);
    bool refill();

    std::FILE* file_;
    DXF_Reader_UI* ui_;
    std::vector<char> block_;
    const char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    std::uint64_t done_ = 0;
    std::uint64_t size_;
    long line_num_ = 0;
    int code_ = -2;
    bool back_ = false;
    bool ended_ = false;
    Line_Text value_;
};

} // namespace vm::dxf::detail
