#pragma once
// The XML of the property storage (XmlPropStorage.h) in standard C++: a tree of elements with
// attributes, read from and written to UTF-8 text. Only what the storage layout uses is
// accepted: elements, attributes, comments, processing instructions and blanks between
// elements. A document type declaration, text or CDATA inside elements, another encoding than
// UTF-8, bytes that are not UTF-8 and characters XML forbids make the text "not ours", so a
// caller leaves such a file alone rather than writing back a partial copy. Names are kept as
// written, namespace prefixes included, and the declarations of namespaces stay attributes, so
// what was read is written back in a form that reads the same.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm {

struct TXmlNode {
    std::string name;                                            ///< UTF-8, as written
    std::vector<std::pair<std::string, std::string>> attributes; ///< in file order, values unescaped
    std::vector<std::unique_ptr<TXmlNode>> children;

    TXmlNode* Child(std::string_view n) const;
    TXmlNode* AddChild(std::string n);
    const std::string* Attribute(std::string_view n) const;
};

struct TXmlParseResult {
    std::unique_ptr<TXmlNode> root;   ///< absent when the text was refused
    std::string error;                ///< why it was refused
    std::size_t line = 0, column = 0; ///< where (1-based)
};

/// Parses `text`; elements nested deeper than `maxDepth` refuse it.
TXmlParseResult ParseXmlPropText(std::string_view text, int maxDepth);

/// The tree as UTF-8 XML text with a declaration, one element per line, four blanks per level
/// (the form the storage has always been written in).
/// Attribute values are escaped so that tabs and line breaks survive; invalid UTF-8 becomes
/// U+FFFD and characters XML forbids are dropped, so the text is always well-formed.
std::string XmlPropText(const TXmlNode& root);

/// Whether `name` may be written as an element or attribute name (letters, digits, '_', ':', '.',
/// '-', and any character beyond ASCII; not starting with a digit, '.' or '-').
bool IsXmlName(std::string_view name);

} // namespace vm
