// XML property storage. Reading goes through QXmlStreamReader (no external entities, bounded
// entity expansion); the tree is rebuilt from scratch on every load so that a damaged file leaves
// nothing half-read behind.

#include "XmlPropStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

namespace vm {

// An element of the stored tree: attributes keep their insertion order and each child is owned by
// its parent, so dropping the root frees the whole tree.
struct TXmlPropStorage::TNode {
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<std::unique_ptr<TNode>> children;

    // Returns the first child with that name, or nullptr; later children with the same name are
    // never reached through it.
    TNode* Child(const QString& n) const
    {
        for (const auto& c : children)
            if (c->name == n)
                return c.get();
        return nullptr;
    }
    TNode* AddChild(const QString& n)
    {
        children.push_back(std::make_unique<TNode>());
        children.back()->name = n;
        return children.back().get();
    }
    // Points into the attribute vector, so the pointer holds only until attributes is changed.
    const QString* Attribute(const QString& n) const
    {
        for (const auto& [k, v] : attributes)
            if (k == n)
                return &v;
        return nullptr;
    }
};

namespace {

constexpr auto kRootName = "CONFIG";

// Writes elements and attributes in stored order, recursing once for each nesting level.
void WriteNode(QXmlStreamWriter& w, const TXmlPropStorage::TNode& node)
{
    w.writeStartElement(node.name);
    for (const auto& [k, v] : node.attributes)
        w.writeAttribute(k, v);
    for (const auto& c : node.children)
        WriteNode(w, *c);
    w.writeEndElement();
}

} // namespace

// Starts with an empty CONFIG root, so reads return defaults and writes build sections before any
// Load.
TXmlPropStorage::TXmlPropStorage(QString file, QStringList ownerChain)
    : FFile(std::move(file)), FChain(std::move(ownerChain)), FRoot(std::make_unique<TNode>())
{
    FRoot->name = QString::fromLatin1(kRootName);
}

TXmlPropStorage::~TXmlPropStorage() = default;

TXmlPropResult TXmlPropStorage::Load()
{
    // The old tree and the modified flag are reset first, so any failure below leaves an empty
    // CONFIG root, and unsaved changes are lost.
    FRoot = std::make_unique<TNode>();
    FRoot->name = QString::fromLatin1(kRootName);
    FModified = false;

    QFile f(FFile);
    if (!f.exists())
        return {TXmlPropError::Missing, FFile};
    if (f.size() > kMaxXmlPropFileBytes)
        return {TXmlPropError::TooLarge, QStringLiteral("%1: %2 bytes").arg(FFile).arg(f.size())};
    if (!f.open(QIODevice::ReadOnly))
        return {TXmlPropError::Unreadable, FFile + QStringLiteral(": ") + f.errorString()};
    // Read at most the limit even if the file grew since size() was asked.
    const QByteArray bytes = f.read(kMaxXmlPropFileBytes + 1);
    if (bytes.size() > kMaxXmlPropFileBytes)
        return {TXmlPropError::TooLarge, FFile};

    // The parse fills a separate root, which replaces FRoot only once the whole document checks
    // out.
    auto root = std::make_unique<TNode>();
    // Holds the open elements, innermost last; the attributes of a start tag go to the element
    // just pushed.
    std::vector<TNode*> stack;
    QXmlStreamReader r(bytes);
    const auto malformed = [&](const QString& why) {
        return TXmlPropResult{
            TXmlPropError::Malformed,
            QStringLiteral("%1:%2:%3: %4").arg(FFile).arg(r.lineNumber()).arg(r.columnNumber()).arg(why)};
    };
    bool seenRoot = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (stack.empty()) {
                // seenRoot refuses a second top-level element that starts after CONFIG has closed.
                if (seenRoot || r.name() != QLatin1String(kRootName))
                    return malformed(QStringLiteral("root element is not CONFIG"));
                seenRoot = true;
                root->name = r.name().toString();
                stack.push_back(root.get());
            } else {
                // The root counts as one level: with a limit of 3, CONFIG>A>B is accepted and a
                // child of B is refused.
                if (static_cast<int>(stack.size()) >= kMaxXmlPropDepth)
                    return malformed(QStringLiteral("elements nested too deep"));
                stack.push_back(stack.back()->AddChild(r.name().toString()));
            }
            for (const auto& a : r.attributes())
                stack.back()->attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.empty())
                stack.pop_back();
        }
    }
    // A reader error ends the loop through atEnd(), so it is reported here with the position where
    // parsing stopped.
    if (r.hasError())
        return malformed(r.errorString());
    if (!seenRoot)
        return malformed(QStringLiteral("no CONFIG element"));
    FRoot = std::move(root);
    return {};
}

const TXmlPropStorage::TNode* TXmlPropStorage::Section() const
{
    const TNode* n = FRoot.get();
    // Follows the owner chain from the root, taking the first child with each name; an empty chain
    // yields the root itself.
    for (const QString& owner : FChain) {
        n = n->Child(owner);
        if (!n)
            return nullptr;
    }
    return n;
}

// Like the const version, but with create set it adds each missing level, so it then never returns
// nullptr.
TXmlPropStorage::TNode* TXmlPropStorage::Section(bool create)
{
    TNode* n = FRoot.get();
    for (const QString& owner : FChain) {
        TNode* c = n->Child(owner);
        if (!c) {
            if (!create)
                return nullptr;
            c = n->AddChild(owner);
        }
        n = c;
    }
    return n;
}

bool TXmlPropStorage::Has(const QString& component, const QString& property) const
{
    const TNode* s = Section();
    const TNode* c = s ? s->Child(component) : nullptr;
    return c && c->Attribute(property);
}

QString TXmlPropStorage::ReadString(const QString& component, const QString& property, const QString& def) const
{
    const TNode* s = Section();
    const TNode* c = s ? s->Child(component) : nullptr;
    const QString* v = c ? c->Attribute(property) : nullptr;
    return v ? *v : def;
}

bool TXmlPropStorage::ReadBool(const QString& component, const QString& property, bool def) const
{
    const QString v = ReadString(component, property, QString());
    // Case-insensitive; a missing attribute or any other text gives def.
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

void TXmlPropStorage::WriteString(const QString& component, const QString& property, const QString& value)
{
    TNode* s = Section(true);
    TNode* c = s->Child(component);
    if (!c)
        c = s->AddChild(component);
    // An existing attribute is overwritten in place and FModified is set only when the value
    // changes; a new attribute is appended.
    for (auto& [k, v] : c->attributes)
        if (k == property) {
            if (v != value) {
                v = value;
                FModified = true;
            }
            return;
        }
    c->attributes.emplace_back(property, value);
    FModified = true;
}

void TXmlPropStorage::WriteBool(const QString& component, const QString& property, bool value)
{
    WriteString(component, property, value ? QStringLiteral("True") : QStringLiteral("False"));
}

TXmlPropResult TXmlPropStorage::Save()
{
    const QFileInfo info(FFile);
    if (!QDir().mkpath(info.absolutePath()))
        return {TXmlPropError::WriteFailed, info.absolutePath() + QStringLiteral(": cannot create the folder")};
    // QSaveFile writes to a temporary that commit() puts in place, so a failed save leaves the old
    // file; when the writer failed, commit is skipped and the temporary is discarded.
    QSaveFile f(FFile);
    if (!f.open(QIODevice::WriteOnly))
        return {TXmlPropError::WriteFailed, FFile + QStringLiteral(": ") + f.errorString()};
    QXmlStreamWriter w(&f);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    WriteNode(w, *FRoot);
    w.writeEndDocument();
    if (w.hasError() || !f.commit())
        return {TXmlPropError::WriteFailed, FFile + QStringLiteral(": ") + f.errorString()};
    // Cleared only after a successful commit, so a failed save keeps the tree marked as changed.
    FModified = false;
    return {};
}

} // namespace vm
