// Group reading walks a reused buffer with memchr rather than reading byte by byte or line
// by line: on these machines that is what keeps a 50 MB drawing under a tenth of a second.
#include "DXF_Group_Source.h"

#include <charconv>
#include <cmath>

namespace vm::dxf::detail {

namespace {
constexpr std::size_t kBlockBytes = 1 << 20;

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}
} // namespace

Group_Source::Group_Source(std::FILE* FILE, std::string_view DATA, std::uint64_t SIZE, DXF_Reader_UI* UI)
    : file_(FILE), ui_(UI), size_(SIZE)
{
    if (file_) {
        block_.resize(kBlockBytes);
        data_ = block_.data();
    } else {
        data_ = DATA.data();
        end_ = DATA.size();
        at_end_ = true; // nothing more to fetch
    }
}

bool Group_Source::refill()
{
    if (at_end_)
        return false;
    const std::size_t n = std::fread(block_.data(), 1, block_.size(), file_);
    if (n == 0) {
        at_end_ = true;
        if (std::ferror(file_))
            throw DXF_read_exception(DXF_Read_Status::Cannot_Open, "The DXF file could not be read", line_num_);
        return false;
    }
    pos_ = 0;
    end_ = n;
    done_ += n;
    if (ui_)
        ui_->Progress(done_, size_);
    return true;
}

std::string_view Group_Source::Peek(std::size_t N)
{
    if (pos_ == end_)
        refill();
    return {data_ + pos_, std::min(N, end_ - pos_)};
}

bool Group_Source::get_line(Line_Text& OUT)
{
    OUT.LEN = 0;
    ++line_num_;
    for (;;) {
        if (pos_ == end_ && !refill())
            return false;
        const char* start = data_ + pos_;
        const std::size_t avail = end_ - pos_;
        const auto* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
        const std::size_t seg = nl ? static_cast<std::size_t>(nl - start) : avail;
        const std::size_t room = MAX_TEXT_BYTES - OUT.LEN;
        const std::size_t take = seg < room ? seg : room;
        std::memcpy(OUT.BYTES + OUT.LEN, start, take);
        if (std::memchr(OUT.BYTES + OUT.LEN, '\r', take)) {
            // CR bytes do not count toward the 255: copy the segment again without them.
            for (std::size_t i = 0; i < seg && OUT.LEN < MAX_TEXT_BYTES; ++i)
                if (start[i] != '\r')
                    OUT.BYTES[OUT.LEN++] = start[i];
        } else {
            OUT.LEN += take;
        }
        pos_ += seg;
        if (nl) {
            ++pos_;
            return true;
        }
    }
}

int Group_Source::Next()
{
    if (back_) {
        back_ = false;
        return code_;
    }
    if (ended_)
        return code_ = -2;
    Line_Text line;
    do {
        if (!get_line(line)) {
            ended_ = true;
            return code_ = -2;
        }
    } while (trim(line.view()).empty());
    const std::string_view t = trim(line.view());
    int code = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), code);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !get_line(value_)) {
        ended_ = true;
        return code_ = -2;
    }
    return code_ = code;
}

double Group_Source::Real() const
{
    std::string_view t = trim(value_.view());
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
        throw DXF_read_exception(DXF_Read_Status::Invalid_Value, "Invalid Floating point conversion", line_num_);
    return v;
}

std::int32_t Group_Source::Int() const
{
    std::string_view t = trim(value_.view());
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    std::int32_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw DXF_read_exception(DXF_Read_Status::Invalid_Value, "Invalid Integer conversion", line_num_);
    return v;
}

} // namespace vm::dxf::detail
