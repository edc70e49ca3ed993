// Text encoding of DXF files and the group writer that every record goes through.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vm::dxf {

/// How the byte values of a file's texts are to be understood.
enum class Text_Encoding {
    CP874,  ///< $DWGCODEPAGE ANSI_874 (and files that name no code page)
    Latin1, ///< other single-byte code pages, read as ISO 8859-1
    UTF8,   ///< $ACADVER AC1021 and later
};

/// Longest text value the library writes or keeps, in bytes.
inline constexpr std::size_t MAX_TEXT_BYTES = 255;

/// Appends UTF-8 text as a DXF value in code page 874: Thai and ASCII as single bytes, every
/// other character as \U+XXXX (characters beyond U+FFFF and invalid UTF-8 as '?'), control
/// characters (CR and LF among them) as blanks, cut at MAX_TEXT_BYTES without splitting an
/// escape.
void encode_dxf_text(std::string& OUT, std::string_view UTF8);

/// The inverse: a file's text value to UTF-8, \U+XXXX escapes decoded, bytes that the code
/// page does not define as U+FFFD.
std::string decode_dxf_text(std::string_view BYTES, Text_Encoding ENC);

/// "Write to the DXF file failed: " and the system's reason (errno) for the call that just failed.
std::string write_failed_text();

/// Builds the groups of a DXF file: code line, value line, each ended by CR LF. Collects the
/// text in memory and hands it to FILE in blocks of about 1 MiB when one is given.
class DXF_Out {
  public:
    /// FILE null: everything stays in memory (Text()).
    explicit DXF_Out(std::FILE* FILE = nullptr) : file_(FILE) {}
    DXF_Out(const DXF_Out&) = delete;
    DXF_Out& operator=(const DXF_Out&) = delete;

    /// Value through float_out.
    void Real(int CODE, double V);
    void Int(int CODE, std::int64_t V);
    /// UTF-8 text, encoded by encode_dxf_text.
    void Text(int CODE, std::string_view UTF8);
    /// Value written as given (the library's fixed ASCII values).
    void Raw(int CODE, std::string_view VALUE);

    /// Passes everything collected to the file; raises DXF_exception when a write fails.
    void Flush();
    const std::string& Collected() const { return buf_; }

  private:
    void code(int CODE);
    void end_line() { buf_ += "\r\n"; }
    void maybe_flush()
    {
        if (file_ && buf_.size() >= kFlushBytes)
            Flush();
    }
    static constexpr std::size_t kFlushBytes = 1 << 20;
    std::FILE* file_;
    std::string buf_;
};

} // namespace vm::dxf
