// The XML of the property storage: read with expat, written by hand in the storage's own layout.
// The reader refuses the parts of XML no storage file of ours holds, document types and entity
// declarations above all.

#include "settings/XmlPropTree.h"

#include "base/TextCodec.h"

#include <expat.h>

#include <algorithm>
#include <limits>

namespace vm {

// A linear search that returns the first child of that name; the pointer is non-const because the
// children are owned through unique_ptr.
TXmlNode* TXmlNode::Child(std::string_view n) const
{
    for (const auto& c : children)
        if (c->name == n)
            return c.get();
    return nullptr;
}

// Always appends, even when a child of that name exists; WriteString and Section look with Child
// first, but OnStart does not, so a loaded file may repeat names.
TXmlNode* TXmlNode::AddChild(std::string n)
{
    children.push_back(std::make_unique<TXmlNode>());
    children.back()->name = std::move(n);
    return children.back().get();
}

const std::string* TXmlNode::Attribute(std::string_view n) const
{
    for (const auto& [k, v] : attributes)
        if (k == n)
            return &v;
    return nullptr;
}

namespace {

bool IsNameStart(unsigned char c)
{
    // Bytes from 0x80 up pass one by one, so names may hold UTF-8 letters; IsXmlName checks that
    // the whole string is valid UTF-8.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/// The tree of one document, built from expat's callbacks. Expat checks well-formedness, UTF-8,
/// the characters XML allows, references and attribute-value normalisation; this class refuses
/// what the storage never holds and stops the parser at the first such thing.
class TTreeBuilder {
  public:
    // XML_ParserCreate can return null; the handlers are then left unset and Run reports out of
    // memory.
    TTreeBuilder(int maxDepth) : FParser(XML_ParserCreate("UTF-8")), FMaxDepth(maxDepth)
    {
        if (!FParser)
            return;
        XML_SetUserData(FParser, this);
        XML_SetXmlDeclHandler(FParser, &TTreeBuilder::OnXmlDecl);
        XML_SetStartDoctypeDeclHandler(FParser, &TTreeBuilder::OnDoctype);
        XML_SetEntityDeclHandler(FParser, &TTreeBuilder::OnEntityDecl);
        XML_SetElementHandler(FParser, &TTreeBuilder::OnStart, &TTreeBuilder::OnEnd);
        XML_SetCharacterDataHandler(FParser, &TTreeBuilder::OnText);
        XML_SetStartCdataSectionHandler(FParser, &TTreeBuilder::OnCdata);
    }
    ~TTreeBuilder() { XML_ParserFree(FParser); }
    TTreeBuilder(const TTreeBuilder&) = delete;
    TTreeBuilder& operator=(const TTreeBuilder&) = delete;

    TXmlParseResult Run(std::string_view text)
    {
        TXmlParseResult r;
        if (!FParser) {
            r.error = "out of memory";
            return r;
        }
        // XML_Parse takes an int length, so longer text is refused before the cast.
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            r.error = "too large";
            return r;
        }
        // The whole text is passed as one final buffer, so the parse ends with the document.
        const bool ok = XML_Parse(FParser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
        if (ok && FError.empty()) {
            r.root = std::move(FRoot);
            return r;
        }
        // Refuse stops the parser, which makes XML_Parse fail as well; a non-empty FError is what
        // marks a refusal rather than an expat error.
        r.error = FError.empty() ? XML_ErrorString(XML_GetErrorCode(FParser)) : FError;
        r.line = XML_GetCurrentLineNumber(FParser);
        // Expat counts columns from 0 and lines from 1; the +1 makes both count from 1.
        r.column = XML_GetCurrentColumnNumber(FParser) + 1;
        return r;
    }

  private:
    static TTreeBuilder& Self(void* p) { return *static_cast<TTreeBuilder*>(p); }

    void Refuse(std::string why)
    {
        if (FError.empty())
            FError = std::move(why);
        XML_StopParser(FParser, XML_FALSE);
    }

    static void OnXmlDecl(void* p, const XML_Char*, const XML_Char* encoding, int)
    {
        if (!encoding)
            return;
        // The parser was created for UTF-8, so a declaration naming another encoding is refused; a
        // declaration with no encoding, or with "UTF-8" or "utf8" in any case, passes.
        if (!EqualsIgnoringAsciiCase(encoding, "utf-8") && !EqualsIgnoringAsciiCase(encoding, "utf8"))
            Self(p).Refuse("an encoding other than UTF-8");
    }

    // Document types and entities are refused before expat reads any of their declarations.
    static void OnDoctype(void* p, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        Self(p).Refuse("a document type declaration");
    }

    static void OnEntityDecl(void* p, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                             const XML_Char*, const XML_Char*)
    {
        Self(p).Refuse("an entity declaration");
    }

    static void OnStart(void* p, const XML_Char* name, const XML_Char** atts)
    {
        TTreeBuilder& b = Self(p);
        // FOpen holds the open elements, so its size is the current depth: with maxDepth 64 the
        // root and 63 nested levels are accepted, and a 65th level is refused.
        if (static_cast<int>(b.FOpen.size()) >= b.FMaxDepth)
            return b.Refuse("elements nested too deep");
        TXmlNode* node = nullptr;
        // An empty stack means the root element, which expat admits once per document.
        if (b.FOpen.empty()) {
            b.FRoot = std::make_unique<TXmlNode>();
            b.FRoot->name = name;
            node = b.FRoot.get();
        } else {
            node = b.FOpen.back()->AddChild(name);
        }
        // `atts` alternates names and values and ends with a null name.
        for (const XML_Char** a = atts; a[0]; a += 2)
            node->attributes.emplace_back(a[0], a[1]);
        b.FOpen.push_back(node);
    }

    static void OnEnd(void* p, const XML_Char*) { Self(p).FOpen.pop_back(); }

    static void OnText(void* p, const XML_Char* s, int len)
    {
        // Whitespace-only text, such as the indentation XmlPropText writes, is accepted; any other
        // character, as in <A> x </A>, is refused.
        for (const char c : std::string_view(s, static_cast<std::size_t>(len)))
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                TTreeBuilder& b = Self(p);
                return b.Refuse("text inside element " + b.FOpen.back()->name);
            }
    }

    static void OnCdata(void* p) { Self(p).Refuse("CDATA inside an element"); }

    XML_Parser FParser;
    int FMaxDepth;
    std::unique_ptr<TXmlNode> FRoot;
    std::vector<TXmlNode*> FOpen;
    std::string FError;
};

void AppendNode(std::string& out, const TXmlNode& node, int depth)
{
    // Four spaces per level; an element without children is closed with "/>".
    out.append(static_cast<std::size_t>(4 * depth), ' ');
    out += '<';
    out += node.name;
    // Names go out unescaped: WriteString admits only XML names, and loaded names have passed
    // expat.
    for (const auto& [k, v] : node.attributes) {
        out += ' ';
        out += k;
        out += "=\"";
        AppendXmlEscaped(out, v, true);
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
    return TTreeBuilder(maxDepth).Run(text);
}

std::string XmlPropText(const TXmlNode& root)
{
    // The declaration names UTF-8, the one encoding OnXmlDecl accepts.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    AppendNode(out, root, 0);
    return out;
}

bool IsXmlName(std::string_view name)
{
    // The first byte must start a name, the whole string must be valid UTF-8, and every byte must
    // be a name character: "LeftEdit" passes, while "1A" and "Left Edit" do not.
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0])) || !IsValidUtf8(name))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return IsNameChar(static_cast<unsigned char>(c)); });
}

} // namespace vm
