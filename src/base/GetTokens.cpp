// The tokenizer: splits a text at one separator character, skipping runs of separators.
#include "base/GetTokens.h"

namespace vm {

namespace {

// Positions are 1-based, so position 1 is s[0]; callers keep pos within 1..s.size(). A separator
// of any length but one never matches.
bool IsSeparatorAt(std::string_view s, std::int32_t pos, std::string_view sep)
{
    return sep.size() == 1 && s[static_cast<std::size_t>(pos - 1)] == sep[0];
}

} // namespace

std::int32_t TGetTokens::StrSpan2(std::string_view szTarget, std::int32_t cStart, std::string_view szSeps)
{
    const auto len = static_cast<std::int32_t>(szTarget.size());
    std::int32_t p = cStart < 1 ? 1 : cStart;
    while (p <= len && IsSeparatorAt(szTarget, p, szSeps))
        ++p;
    // Example: "--ab" with "-" from position 1 skips positions 1 and 2 and returns 3. A text of
    // separators only gives s.size() + 1.
    return p < cStart ? cStart : p;
}

std::int32_t TGetTokens::StrBreak2(std::string_view szTarget, std::int32_t cStart, std::string_view szSeps)
{
    const auto len = static_cast<std::int32_t>(szTarget.size());
    for (std::int32_t p = cStart < 1 ? 1 : cStart; p <= len; ++p)
        if (IsSeparatorAt(szTarget, p, szSeps))
            return p;
    return 0;
}

std::string TGetTokens::CreateToken(std::string_view szTarget, std::string_view szSeps)
{
    // A non-empty text starts a new scan over a copy of it. An empty one continues the saved scan,
    // which keeps answering empty after its last token.
    if (!szTarget.empty()) {
        FszSave = szTarget;
        FcStart = 1;
        FcSave = static_cast<std::int32_t>(FszSave.size());
    } else if (FszSave.empty()) {
        return {};
    }
    FcStart = StrSpan2(FszSave, FcStart, szSeps);
    std::int32_t q = StrBreak2(FszSave, FcStart, szSeps);
    // With no separator left, the token runs to the end. Trace of "a,,b" with ",": "a" ends at 2,
    // the next scan skips 2-3 and "b" runs to 5, and the call after that finds FcStart past FcSave
    // and returns empty.
    if (q == 0)
        q = FcSave + 1;
    std::string token;
    if (FcStart <= FcSave)
        token = FszSave.substr(static_cast<std::size_t>(FcStart - 1), static_cast<std::size_t>(q - FcStart));
    FcStart = q;
    return token;
}

const std::vector<std::string>& TGetTokens::GetAllTokens()
{
    std::int32_t n = 0;
    std::string token = CreateToken(FszTarget, FszSep);
    if (!token.empty()) {
        ++n;
        FTokens.push_back(token);
    }
    // Runs of separators are skipped, so an empty token only means the scan is done. The count
    // check stops after FcMaxTokens + 1 tokens.
    while (!token.empty()) {
        token = CreateToken({}, FszSep);
        if (!token.empty()) {
            ++n;
            FTokens.push_back(token);
        }
        if (n > FcMaxTokens)
            break;
    }
    return FTokens;
}

std::string_view RemoveFirstWord(char szSep, std::string_view& szTar, TLoneSeparator lone)
{
    if (lone == TLoneSeparator::NoField && szTar.size() == 1 && szTar[0] == szSep)
        return {};
    const std::size_t p = szTar.find(szSep);
    if (p == std::string_view::npos)
        return {};
    // An empty first field is answered as the separator itself, which is where `p` points.
    const std::string_view result = szTar.substr(0, p > 0 ? p : 1);
    // Drops the field and its separator: "ab,c" gives "ab" and leaves "c", and ",x" gives "," and
    // leaves "x".
    szTar.remove_prefix(p + 1);
    return result;
}

std::string RemoveFirstWord(char szSep, std::string& szTar, TLoneSeparator lone)
{
    std::string_view rest = szTar;
    std::string result(RemoveFirstWord(szSep, rest, lone));
    // The view overload decides. What it consumed is erased from the front, which is nothing when
    // no separator was found.
    szTar.erase(0, szTar.size() - rest.size());
    return result;
}

std::string StripFirstWord(char szSep, std::string_view szTar)
{
    const std::size_t p = szTar.find(szSep);
    // "ab,c" gives "c", and "ab," gives empty text.
    return std::string(p == std::string_view::npos ? szTar : szTar.substr(p + 1));
}

} // namespace vm
