// A small XML reader and writer for the property storage. The reader follows the XML 1.0 rules
// for what it accepts (well-formedness, attribute-value normalisation, the five predefined
// entities and character references) and refuses the rest of the language, entities and
// document types above all, since no storage file of ours holds them.

#include "XmlPropTree.h"

#include "TextCodec.h"

#include <algorithm>

namespace vm {

// Scans the children in order and returns the first whose name matches, so with duplicate names
// the later ones are never found this way; the result is null when none matches.
TXmlNode* TXmlNode::Child(std::string_view n) const
{
    for (const auto& c : children)
        if (c->name == n)
            return c.get();
    return nullptr;
}

// The new node is appended last and owned by `children`; the returned pointer stays usable after
// further additions, because the vector holds owning pointers and the node itself never moves.
TXmlNode* TXmlNode::AddChild(std::string n)
{
    children.push_back(std::make_unique<TXmlNode>());
    children.back()->name = std::move(n);
    return children.back().get();
}

// Returns the first attribute with that exact key, or null. The parser refuses duplicate keys, so
// in a parsed tree there is at most one.
const std::string* TXmlNode::Attribute(std::string_view n) const
{
    for (const auto& [k, v] : attributes)
        if (k == n)
            return &v;
    return nullptr;
}

namespace {

/// Characters XML 1.0 allows in a document.
bool IsXmlChar(char32_t c)
{
    // Excludes the C0 controls other than tab, LF and CR, the surrogate block D800–DFFF, and FFFE
    // and FFFF. For example, 0x1 and 0xFFFE are refused, while 0xFFFD and 0x10000 pass.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Any byte of 0x80 or above counts as a name character, so non-ASCII names are taken byte by byte
// without sorting Unicode letters from other characters. Digits, '-' and '.' may follow but never
// start a name.
bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Only A–Z change. Bytes of 0x80 and above are left alone, so UTF-8 text keeps its multi-byte
// sequences intact.
std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

// One forward pass over the text with the cursor FPos. Every step returns false on failure after
// Error has recorded the first message and its position; Run calls the steps in document order:
// characters, prolog, root element, trailing misc, end of text.
class TParser {
  public:
    TParser(std::string_view text, int maxDepth) : FText(text), FMaxDepth(maxDepth) {}

    TXmlParseResult Run()
    {
        TXmlParseResult r;
        // A UTF-8 byte order mark is skipped so that the declaration check in Prolog sees "<?xml"
        // at FPos.
        if (FText.substr(0, 3) == "\xEF\xBB\xBF")
            FPos = 3;
        // The whole text is checked first, so the byte-wise steps after it only ever meet valid
        // UTF-8 made of allowed characters.
        if (!CheckCharacters() || !Prolog())
            return Refused();
        auto root = std::make_unique<TXmlNode>();
        if (!Element(*root, 1))
            return Refused();
        // Comments, processing instructions and blanks may follow the root; anything else, such as
        // a second root element, is caught by the size check below.
        if (!Misc())
            return Refused();
        if (FPos != FText.size()) {
            Error("content after the root element");
            return Refused();
        }
        r.root = std::move(root);
        return r;
    }

  private:
    TXmlParseResult Refused() const
    {
        TXmlParseResult r;
        r.error = FError;
        r.line = 1;
        r.column = 1;
        const std::size_t end = std::min(FErrorPos, FText.size());
        for (std::size_t i = 0; i < end; ++i) {
            if (FText[i] == '\n') {
                ++r.line;
                r.column = 1;
            } else if ((static_cast<unsigned char>(FText[i]) & 0xC0) != 0x80) {
                ++r.column;
            }
        }
        return r;
    }

    // Only the first failure is kept; nested callers that fail afterwards cannot overwrite it. It
    // always returns false so that callers can write `return Error(...)`.
    bool Error(std::string why)
    {
        if (FError.empty()) {
            FError = std::move(why);
            FErrorPos = FPos;
        }
        return false;
    }

    bool CheckCharacters()
    {
        std::size_t i = FPos;
        while (i < FText.size()) {
            const std::size_t at = i;
            const char32_t c = NextCodePoint(FText, i);
            // A decoded U+FFFD whose bytes are not that character's own three-byte encoding is
            // taken as undecodable input.
            const bool replacement = c == 0xFFFD && FText.substr(at, i - at) != "\xEF\xBF\xBD";
            if (replacement || !IsXmlChar(c)) {
                // Points the error position at the offending sequence and not at the end of the
                // text.
                FPos = at;
                return Error(replacement ? "bytes that are not UTF-8" : "a character XML does not allow");
            }
        }
        return true;
    }

    bool AtEnd() const { return FPos >= FText.size(); }
    bool LookingAt(std::string_view s) const { return FText.substr(FPos, s.size()) == s; }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(FText[FPos]))
            ++FPos;
    }

    // Reads byte by byte up to the first non-name byte. On failure FPos is left where it was.
    bool Name(std::string& out)
    {
        const std::size_t start = FPos;
        if (AtEnd() || !IsNameStart(static_cast<unsigned char>(FText[FPos])))
            return Error("a name was expected");
        while (!AtEnd() && IsNameChar(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
        out.assign(FText.substr(start, FPos - start));
        return true;
    }

    /// "<!-- ... -->" at FPos.
    bool Comment()
    {
        // The search begins past "<!--", so "<!-->" does not close itself. Whatever lies between
        // the markers is skipped unread.
        const std::size_t end = FText.find("-->", FPos + 4);
        if (end == std::string_view::npos)
            return Error("a comment is not closed");
        FPos = end + 3;
        return true;
    }

    /// "<?target ... ?>" at FPos; the XML declaration is checked for its encoding.
    bool ProcessingInstruction(bool declarationAllowed)
    {
        // Skips "<?"; the target must follow at once, with no blank in between.
        FPos += 2;
        std::string target;
        if (!Name(target))
            return false;
        const std::size_t end = FText.find("?>", FPos);
        if (end == std::string_view::npos)
            return Error("a processing instruction is not closed");
        // The comparison ignores case, so a target such as "XML" or "Xml" is refused everywhere,
        // and a lowercase "xml" is refused outside the prolog.
        if (LowerAscii(target) == "xml") {
            if (!declarationAllowed || target != "xml")
                return Error("an XML declaration out of place");
            const std::string decl = LowerAscii(FText.substr(FPos, end - FPos));
            const auto enc = decl.find("encoding");
            // Only the text after "encoding" is searched. `encoding="UTF-8"` passes once
            // lowercased, "ISO-8859-1" is refused, and a declaration without an encoding is
            // accepted.
            if (enc != std::string::npos && decl.find("utf-8", enc) == std::string::npos &&
                decl.find("utf8", enc) == std::string::npos)
                return Error("an encoding other than UTF-8");
        }
        FPos = end + 2;
        return true;
    }

    /// Comments, processing instructions and blanks.
    bool Misc()
    {
        for (;;) {
            SkipBlanks();
            if (LookingAt("<!--")) {
                if (!Comment())
                    return false;
            } else if (LookingAt("<?")) {
                if (!ProcessingInstruction(false))
                    return false;
            } else {
                return true;
            }
        }
    }

    bool Prolog()
    {
        // The declaration counts only at FPos itself, before any blank, and only when "<?xml" is
        // followed by a blank or '?'. "<?xml-stylesheet" therefore goes on to Misc as an ordinary
        // instruction, while blanks followed by "<?xml " reach Misc with the declaration
        // disallowed and are refused.
        if (LookingAt("<?xml") && FText.size() > FPos + 5 && (IsBlank(FText[FPos + 5]) || FText[FPos + 5] == '?') &&
            !ProcessingInstruction(true))
            return false;
        if (!Misc())
            return false;
        if (LookingAt("<!DOCTYPE") || LookingAt("<!doctype"))
            return Error("a document type declaration");
        // On success FPos is left on the '<' of the root, ready for Element.
        if (!LookingAt("<"))
            return Error("no root element");
        return true;
    }

    /// Appends the character of "&...;" at FPos.
    bool Reference(std::string& out)
    {
        // FPos is on '&'. At most 12 bytes may lie from '&' to ';'. "&#x10FFFF;" and "&#1114111;"
        // both measure 9, while a reference padded with leading zeros, such as "&#x0000000041;" at
        // 13, is refused.
        const std::size_t end = FText.find(';', FPos);
        if (end == std::string_view::npos || end - FPos > 12)
            return Error("an unfinished reference");
        const std::string_view ref = FText.substr(FPos + 1, end - FPos - 1);
        // The cursor moves past ';' before the name is looked up, so errors below are reported
        // just after the reference.
        FPos = end + 1;
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [n, c] : kNamed)
            if (ref == n) {
                out.push_back(c);
                return true;
            }
        if (ref.size() < 2 || ref[0] != '#')
            return Error("an entity that is not predefined");
        // Only a lowercase 'x' marks hexadecimal; in "&#X41;" the 'X' is read as a digit and
        // refused as malformed.
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty())
            return Error("an empty character reference");
        char32_t cp = 0;
        for (const char d : digits) {
            int v = -1;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            if (v < 0)
                return Error("a malformed character reference");
            // The check after each digit keeps cp at or below 0x10FFFF before the next
            // multiplication, so the value cannot wrap around. For example, "&#x41;" gives 4×16+1
            // = 65, which is 'A'.
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
            if (cp > 0x10FFFF)
                return Error("a character reference beyond Unicode");
        }
        // References to forbidden characters, such as "&#0;" or "&#xD800;", are refused here even
        // though they are in range.
        if (!IsXmlChar(cp))
            return Error("a character reference XML does not allow");
        AppendUtf8(out, cp);
        return true;
    }

    // FPos is on the opening quote; either quote character may be used, and the other one is an
    // ordinary character inside the value. The decoded value is appended to `out`.
    bool AttributeValue(std::string& out)
    {
        if (AtEnd() || (FText[FPos] != '"' && FText[FPos] != '\''))
            return Error("an attribute value must be quoted");
        const char quote = FText[FPos++];
        for (;;) {
            if (AtEnd())
                return Error("an attribute value is not closed");
            const char c = FText[FPos];
            if (c == quote) {
                ++FPos;
                return true;
            }
            if (c == '<')
                return Error("'<' in an attribute value");
            if (c == '&') {
                if (!Reference(out))
                    return false;
                // Reference has already moved the cursor. Characters that come from references
                // skip the normalisation below, so "&#10;" stays a line feed.
                continue;
            }
            // Attribute-value normalisation: a line end (CR LF, CR or LF) and a tab become a blank.
            if (c == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n')
                ++FPos;
            out.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
            ++FPos;
        }
    }

    bool Element(TXmlNode& node, int depth)
    {
        // Checked before anything is read, which bounds recursion. The root is depth 1, so a limit
        // of 2 allows the root's children but refuses grandchildren.
        if (depth > FMaxDepth)
            return Error("elements nested too deep");
        if (!LookingAt("<"))
            return Error("an element was expected");
        ++FPos;
        if (!Name(node.name))
            return false;
        for (;;) {
            const std::size_t before = FPos;
            SkipBlanks();
            if (LookingAt("/>")) {
                FPos += 2;
                return true;
            }
            if (LookingAt(">")) {
                ++FPos;
                break;
            }
            // Requires a blank before each attribute. "<a b='1'c='2'>" is refused at 'c', as is
            // any stray byte right after the element name.
            if (FPos == before)
                return Error("a blank was expected between attributes");
            std::string key, value;
            if (!Name(key))
                return false;
            SkipBlanks();
            if (!LookingAt("="))
                return Error("'=' was expected after an attribute name");
            ++FPos;
            SkipBlanks();
            if (!AttributeValue(value))
                return false;
            // Keys are compared byte for byte before the new pair is added, so a repeated key is
            // refused.
            if (node.Attribute(key))
                return Error("an attribute given twice");
            node.attributes.emplace_back(std::move(key), std::move(value));
        }
        // Content: child elements, comments, processing instructions and blanks only.
        for (;;) {
            // Between child elements only blanks, comments and processing instructions may appear.
            // Any other character data is refused below, which is why the tree has no text nodes.
            if (!Misc())
                return false;
            if (AtEnd())
                return Error("element " + node.name + " is not closed");
            if (LookingAt("</")) {
                FPos += 2;
                std::string end;
                if (!Name(end))
                    return false;
                // The end tag must repeat the start tag's name exactly; case is not folded.
                if (end != node.name)
                    return Error("end tag " + end + " does not match " + node.name);
                SkipBlanks();
                if (!LookingAt(">"))
                    return Error("'>' was expected");
                ++FPos;
                return true;
            }
            if (LookingAt("<!")) {
                return Error("CDATA or a declaration inside an element");
            } else if (LookingAt("<")) {
                // The child is attached before it is parsed and gets its name from Name. On
                // failure Run drops the whole tree, so a half-built child is never returned.
                if (!Element(*node.AddChild({}), depth + 1))
                    return false;
            } else {
                return Error("text inside element " + node.name);
            }
        }
    }

    // A view only: the caller's text must outlive the parser. ParseXmlPropText meets this by using
    // the parser within one call.
    std::string_view FText;
    int FMaxDepth;
    std::size_t FPos = 0;
    std::string FError;
    std::size_t FErrorPos = 0;
};

// Decodes code points and writes them back. The escaped tab, LF and CR survive a later read, whose
// attribute normalisation would otherwise turn them into blanks. The apostrophe is left alone
// because AppendNode always uses double quotes. Code points that IsXmlChar refuses are dropped
// without notice.
void AppendEscaped(std::string& out, std::string_view value)
{
    std::size_t i = 0;
    while (i < value.size()) {
        const char32_t c = NextCodePoint(value, i);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (IsXmlChar(c))
                AppendUtf8(out, c);
        }
    }
}

// Indents by four spaces per level. A node without children closes itself. Names are written as
// they stand, and no text content is written, which matches a parser that accepts only blanks
// between elements.
void AppendNode(std::string& out, const TXmlNode& node, int depth)
{
    out.append(static_cast<std::size_t>(4 * depth), ' ');
    out += '<';
    out += node.name;
    for (const auto& [k, v] : node.attributes) {
        out += ' ';
        out += k;
        out += "=\"";
        AppendEscaped(out, v);
        out += '"';
    }
    if (node.children.empty()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (const auto& c : node.children)
        AppendNode(out, *c, depth + 1);
    out.append(static_cast<std::size_t>(4 * depth), ' ');
    out += "</" + node.name + ">\n";
}

} // namespace

TXmlParseResult ParseXmlPropText(std::string_view text, int maxDepth)
{
    return TParser(text, maxDepth).Run();
}

// Nothing here checks node or attribute names. IsXmlName tells whether a name would be read back.
std::string XmlPropText(const TXmlNode& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    AppendNode(out, root, 0);
    return out;
}

bool IsXmlName(std::string_view name)
{
    // Applies the same byte rules as the parser's Name, together with full UTF-8 validity. For
    // example, "a-1" passes while "1a", "-a" and "" fail.
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0])) || !IsValidUtf8(name))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return IsNameChar(static_cast<unsigned char>(c)); });
}

} // namespace vm
