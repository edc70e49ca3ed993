// Line and group reading of the DXF reader (private to the reader).
#pragma once

#include "dxf/DXF_read.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace vm::dxf::detail {

/// Reads groups (code line, value line) from a file or from memory, 1 MiB at a time into
/// one block. Lines end at LF; every CR is dropped; a longer line keeps its first 255 bytes.
/// A last line without a line break does not count.
class Group_Source {
  public:
    /// NAME: the file's name as messages give it (empty for data in memory).
    Group_Source(std::FILE* FILE, std::string_view DATA, std::uint64_t SIZE, DXF_Reader_UI* UI, std::string NAME = {});

    /// Next group code; -2 at the end of the file. A code line that is no integer ends the
    /// data there: it and every later call give -2.
    int Next();
    /// The data has ended (end of file or a code line that is no integer).
    bool Ended() const { return ended_; }
    /// Pushes the current group back; the next Next() returns it again.
    void Back() { back_ = true; }
    int Code() const { return code_; }
    /// The value line; valid until the next call of Next() that reads.
    std::string_view Value() const { return value_; }
    /// The value as a finite double (blanks and tabs trimmed, exponents accepted); otherwise
    /// DXF_read_exception "Invalid Floating point conversion" naming the value and the file.
    double Real() const;
    /// The value as a 32-bit integer; otherwise "Invalid Integer conversion", likewise.
    std::int32_t Int() const;
    long Line_Num() const { return line_num_; }
    /// The first bytes of the data (the binary DXF check).
    std::string_view Peek(std::size_t N);

  private:
    bool get_line(std::string_view& OUT);
    std::string_view kept_line(const char* START, const char* END);
    bool refill();
    [[noreturn]] void bad_value(const char* TEXT) const;

    std::FILE* file_;
    std::string_view data_; ///< bytes in memory not yet moved into the block
    DXF_Reader_UI* ui_;
    /// The bytes being read, followed by one LF that stops every line scan at the end.
    std::unique_ptr<char[]> block_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t size_;
    std::string name_;
    long line_num_ = 0;
    int code_ = -2;
    bool back_ = false;
    bool ended_ = false;
    std::string_view value_;
    char kept_[MAX_TEXT_BYTES]; ///< a line with CR bytes inside, without them
};

} // namespace vm::dxf::detail
