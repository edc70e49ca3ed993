// Group reading hands out views into one reused block instead of copying lines: on these
// machines a copy per line, or a library call per line, costs as much as the numbers' parsing.
// The block ends in an LF of its own, so the scan for a line's end needs no bounds check.
#include "dxf/DXF_Group_Source.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace vm::dxf::detail {

namespace {
constexpr std::size_t kBlockBytes = 1 << 20;
// Room for one read after an unfinished line of up to a block.
constexpr std::size_t kCapacity = 2 * kBlockBytes;

inline std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A group code: an optional minus and decimal digits, within int, as std::from_chars takes
// it. Every group has one, so this loop is kept to the few digits a code has.
bool parse_code(std::string_view t, int& code)
{
    const bool negative = !t.empty() && t.front() == '-';
    if (negative)
        t.remove_prefix(1);
    if (t.empty())
        return false;
    std::int64_t v = 0;
    for (const char ch : t) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
        if (v > -static_cast<std::int64_t>(INT_MIN))
            return false;
    }
    v = negative ? -v : v;
    if (v > INT_MAX)
        return false;
    code = static_cast<int>(v);
    return true;
}
} // namespace

Group_Source::Group_Source(std::FILE* FILE, std::string_view DATA, std::uint64_t SIZE, DXF_Reader_UI* UI,
                           std::string NAME)
    : file_(FILE), data_(FILE ? std::string_view() : DATA), ui_(UI),
      block_(std::make_unique_for_overwrite<char[]>(kCapacity + 1)), size_(SIZE), name_(std::move(NAME))
{
    block_[0] = '\n';
}

bool Group_Source::refill()
{
    char* base = block_.get();
    std::size_t tail = end_ - pos_;
    if (tail > kBlockBytes) {
        // A line longer than a block: only what it keeps goes on.
        const std::string_view kept = kept_line(base + pos_, base + end_);
        std::memcpy(base, kept.data(), kept.size());
        tail = kept.size();
    } else {
        std::memmove(base, base + pos_, tail);
    }
    pos_ = 0;
    end_ = tail;
    std::size_t n = 0;
    if (file_) {
        n = std::fread(base + tail, 1, kBlockBytes, file_);
        if (n == 0 && std::ferror(file_))
            throw DXF_read_exception(DXF_Read_Status::Cannot_Open, "The DXF file could not be read", line_num_);
        done_ += n;
        if (n > 0 && ui_)
            ui_->Progress(done_, size_);
    } else {
        n = std::min(data_.size(), kBlockBytes);
        std::memcpy(base + tail, data_.data(), n);
        data_.remove_prefix(n);
    }
    end_ += n;
    base[end_] = '\n';
    return n > 0;
}

std::string_view Group_Source::Peek(std::size_t N)
{
    if (pos_ == end_)
        refill();
    return {block_.get() + pos_, std::min(N, end_ - pos_)};
}

std::string_view Group_Source::kept_line(const char* START, const char* END)
{
    std::size_t n = 0;
    for (const char* p = START; p != END && n < MAX_TEXT_BYTES; ++p)
        if (*p != '\r')
            kept_[n++] = *p;
    return {kept_, n};
}

bool Group_Source::get_line(std::string_view& OUT)
{
    ++line_num_;
    for (;;) {
        const char* start = block_.get() + pos_;
        const char* end = block_.get() + end_;
        const char* p = start;
        // Bytes above CR are text: only LF, CR and the rare other control bytes are looked at.
        while (static_cast<unsigned char>(*p) > '\r' || (*p != '\n' && *p != '\r'))
            ++p;
        if (p != end && *p == '\n') {
            OUT = {start, static_cast<std::size_t>(p - start)};
        } else if (*p == '\r' && p + 1 != end && p[1] == '\n') {
            OUT = {start, static_cast<std::size_t>(p - start)};
            ++p;
        } else {
            // A CR inside the line, or no line end in the block yet.
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!p) {
                if (!refill())
                    return false;
                continue;
            }
            OUT = kept_line(start, p);
        }
        pos_ = static_cast<std::size_t>(p + 1 - block_.get());
        if (OUT.size() > MAX_TEXT_BYTES)
            OUT = OUT.substr(0, MAX_TEXT_BYTES);
        return true;
    }
}

int Group_Source::Next()
{
    if (back_) {
        back_ = false;
        return code_;
    }
    auto end_of_data = [this] {
        ended_ = true;
        value_ = {};
        return code_ = -2;
    };
    std::string_view t;
    do {
        if (ended_ || !get_line(t))
            return end_of_data();
        t = trim(t);
    } while (t.empty());
    int code = 0;
    if (!parse_code(t, code) || !get_line(value_))
        return end_of_data();
    return code_ = code;
}

double Group_Source::Real() const
{
    std::string_view t = trim(value_);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
        bad_value("Invalid Floating point conversion");
    return v;
}

std::int32_t Group_Source::Int() const
{
    std::string_view t = trim(value_);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    std::int32_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        bad_value("Invalid Integer conversion");
    return v;
}

void Group_Source::bad_value(const char* TEXT) const
{
    // The value as the file holds it (cut, at a character's start, when long), then the file:
    // the user finds both at the line number that follows.
    constexpr std::size_t kShownBytes = 40;
    std::string_view v = trim(value_);
    std::string shown(v.substr(0, kShownBytes));
    if (v.size() > kShownBytes) {
        while (!shown.empty() && (static_cast<unsigned char>(v[shown.size()]) & 0xC0) == 0x80)
            shown.pop_back();
        shown += "...";
    }
    const std::string where = name_.empty() ? std::string() : " in \"" + name_ + "\"";
    throw DXF_read_exception(DXF_Read_Status::Invalid_Value, std::string(TEXT) + ": \"" + shown + "\"", line_num_,
                             where);
}

} // namespace vm::dxf::detail
