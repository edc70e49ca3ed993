#pragma once
// A classic string tokenizer: splits a text at a one-byte separator, skipping runs of separators,
// so no empty token is ever produced. Positions are 1-based, as the scan state is shown to callers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

class TGetTokens {
  public:
    std::string FszTarget;          ///< the text to split
    std::string FszSep;             ///< one byte; any other length never matches
    std::int32_t FcMaxTokens = 100; ///< one call appends at most FcMaxTokens + 1 tokens

    /// Appends the tokens of FszTarget to the owned list and returns it (valid while the
    /// tokenizer lives). The list is not cleared first.
    const std::vector<std::string>& GetAllTokens();

    /// Next token of a new scan of `szTarget`, or of the current scan when `szTarget` is empty;
    /// empty when none is left.
    std::string CreateToken(std::string_view szTarget, std::string_view szSeps);

    /// First position at or after `cStart` that holds no separator (or lies past the end).
    static std::int32_t StrSpan2(std::string_view szTarget, std::int32_t cStart, std::string_view szSeps);
    /// First position at or after `cStart` that holds a separator, or 0.
    static std::int32_t StrBreak2(std::string_view szTarget, std::int32_t cStart, std::string_view szSeps);

    /// The tokens found so far (what GetAllTokens returns), owned.
    const std::vector<std::string>& FNTokens() const { return FTokens; }

  private:
    std::vector<std::string> FTokens;
    std::string FszSave;
    std::int32_t FcStart = 1;
    std::int32_t FcSave = 0;
};

/// How `RemoveFirstWord` answers a text that is the separator alone.
enum class TLoneSeparator {
    NoField,   ///< the input grid's way: empty text, `szTar` left as it is
    EmptyField ///< the result rows' way: the separator (an empty field), `szTar` left empty
};

/// Takes the first field off `szTar`: returns the text before the first `szSep`, or `szSep` itself
/// for an empty first field (separator at the start), and `szTar` keeps what follows the separator.
/// Returns empty text and leaves `szTar` as it is when it holds no separator (the last field is
/// then what remains in `szTar`). A text that is the separator alone is answered as `lone` says.
std::string RemoveFirstWord(char szSep, std::string& szTar, TLoneSeparator lone = TLoneSeparator::NoField);
/// The same on a view: the field is a view into `szTar`'s text, and `szTar` moves past it, so a
/// line is walked without copying it.
std::string_view RemoveFirstWord(char szSep, std::string_view& szTar, TLoneSeparator lone = TLoneSeparator::NoField);

/// `szTar` without its first field and the separator after it (empty when the separator ends it);
/// `szTar` itself when it holds no separator.
std::string StripFirstWord(char szSep, std::string_view szTar);

} // namespace vm
