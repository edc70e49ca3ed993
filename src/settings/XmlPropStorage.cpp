// XML property storage over the standard-C++ tree of XmlPropTree.h. The tree is rebuilt from
// scratch on every load, so that a damaged file leaves nothing half-read behind.

#include "settings/XmlPropStorage.h"

#include "base/AtomicFile.h"

#include <QFile>

#include <filesystem>
#include <utility>

namespace vm {

namespace {

// The name Load requires of the parsed root, and the one a fresh tree gets.
constexpr auto kRootName = "CONFIG";

// A CONFIG element with no children or attributes: the storage's state before any load and after
// every failed one.
std::unique_ptr<TXmlNode> EmptyRoot()
{
    auto root = std::make_unique<TXmlNode>();
    root->name = kRootName;
    return root;
}

// QFile::encodeName gives the path's bytes in the local 8-bit file-name encoding.
std::filesystem::path ToPath(const QString& file)
{
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

} // namespace

TXmlPropStorage::TXmlPropStorage(QString file, QStringList ownerChain)
    : FFile(std::move(file)), FChain(std::move(ownerChain)), FRoot(EmptyRoot())
{
}

TXmlPropStorage::~TXmlPropStorage() = default;

TXmlPropResult TXmlPropStorage::Load()
{
    // Everything is reset before reading, so each early return below leaves an empty, unmodified
    // storage; only a refusal sets FLoadRefusal again.
    FRoot = EmptyRoot();
    FModified = false;
    FLoadRefusal = {};
    // The refusal keeps the reason without the file's name: Save's sentence names the file itself.
    const auto refuse = [&](TXmlPropError e, const QString& reason, const QString& detail = {}) {
        FLoadRefusal = {e, reason};
        // Without `detail`, the returned text is the file name, ": " and the reason.
        return TXmlPropResult{e, detail.isEmpty() ? FFile + QStringLiteral(": ") + reason : detail};
    };
    const TReadAllResult read = ReadRegularFile(ToPath(FFile), static_cast<std::uint64_t>(kMaxXmlPropFileBytes));
    // A missing or empty file records no refusal, so a later Save still writes the file.
    if (read.status.Error == TFileError::NotFound || (read.status.Ok() && read.bytes.empty()))
        return {TXmlPropError::Missing, FFile}; // an empty file holds nothing to keep
    if (read.status.Error == TFileError::TooLarge)
        return refuse(TXmlPropError::TooLarge, QStringLiteral("more than %1 bytes").arg(kMaxXmlPropFileBytes));
    if (!read.status.Ok()) {
        const QString detail = QString::fromStdString(read.status.Detail);
        const QString named = FFile + QStringLiteral(": ");
        // The refusal keeps the read's detail with a leading file name and ": " cut off; the
        // caller gets the detail whole.
        return refuse(TXmlPropError::Unreadable, detail.startsWith(named) ? detail.mid(named.size()) : detail, detail);
    }
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    TXmlParseResult parsed = ParseXmlPropText(text, kMaxXmlPropDepth);
    if (!parsed.root) {
        const QString error = QString::fromStdString(parsed.error);
        // The refusal reads "line L, column C: error"; the returned result reads "file:L:C:
        // error".
        return refuse(TXmlPropError::Malformed,
                      QStringLiteral("line %1, column %2: %3").arg(parsed.line).arg(parsed.column).arg(error),
                      QStringLiteral("%1:%2:%3: %4").arg(FFile).arg(parsed.line).arg(parsed.column).arg(error));
    }
    // A well-formed file with another root is refused as well, so Save leaves it as it is.
    if (parsed.root->name != kRootName)
        return refuse(TXmlPropError::Malformed, QStringLiteral("the root element is not CONFIG"));
    FRoot = std::move(parsed.root);
    return {};
}

const TXmlNode* TXmlPropStorage::Section() const
{
    // The sections are walked from the outermost owner in, creating none; the first missing one
    // gives null, and an empty chain gives the root itself.
    const TXmlNode* n = FRoot.get();
    for (const QString& owner : FChain) {
        n = n->Child(owner.toStdString());
        if (!n)
            return nullptr;
    }
    return n;
}

TXmlNode* TXmlPropStorage::Section(bool create)
{
    TXmlNode* n = FRoot.get();
    for (const QString& owner : FChain) {
        TXmlNode* c = n->Child(owner.toStdString());
        if (!c) {
            if (!create)
                return nullptr;
            // With `create`, each missing section is appended in chain order, so the whole path
            // exists afterwards.
            c = n->AddChild(owner.toStdString());
        }
        n = c;
    }
    return n;
}

bool TXmlPropStorage::Has(const QString& component, const QString& property) const
{
    const TXmlNode* s = Section();
    const TXmlNode* c = s ? s->Child(component.toStdString()) : nullptr;
    return c && c->Attribute(property.toStdString());
}

QString TXmlPropStorage::ReadString(const QString& component, const QString& property, const QString& def) const
{
    const TXmlNode* s = Section();
    const TXmlNode* c = s ? s->Child(component.toStdString()) : nullptr;
    const std::string* v = c ? c->Attribute(property.toStdString()) : nullptr;
    return v ? QString::fromStdString(*v) : def;
}

bool TXmlPropStorage::ReadBool(const QString& component, const QString& property, bool def) const
{
    const QString v = ReadString(component, property, QString());
    // The comparison ignores case: "TRUE" reads as true, while "1", an empty value or an absent
    // one gives `def`.
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

void TXmlPropStorage::WriteString(const QString& component, const QString& property, const QString& value)
{
    const std::string name = component.toStdString();
    const std::string key = property.toStdString();
    // An invalid name returns before any section is created, leaving Modified as it was.
    if (!IsXmlName(name) || !IsXmlName(key))
        return; // no element or attribute can carry it
    const std::string text = value.toStdString();
    TXmlNode* s = Section(true);
    TXmlNode* c = s->Child(name);
    if (!c)
        c = s->AddChild(name);
    // An existing attribute keeps its place and changes only when its text differs, so writing the
    // same value again does not mark the storage modified.
    for (auto& [k, v] : c->attributes)
        if (k == key) {
            if (v != text) {
                v = text;
                FModified = true;
            }
            return;
        }
    // A new property goes at the end of the element's attributes.
    c->attributes.emplace_back(key, text);
    FModified = true;
}

void TXmlPropStorage::WriteBool(const QString& component, const QString& property, bool value)
{
    WriteString(component, property, value ? QStringLiteral("True") : QStringLiteral("False"));
}

TXmlPropResult TXmlPropStorage::Save()
{
    // The refusal is checked before any folder is created or anything is written.
    if (!FLoadRefusal.Ok())
        return {TXmlPropError::LeftAlone,
                QStringLiteral("The settings were not stored: %1 could not be read as a settings file (%2), so it "
                               "was left as it is.")
                    .arg(FFile, FLoadRefusal.Detail)};
    const std::filesystem::path path = ToPath(FFile);
    std::error_code ec;
    // The error of create_directories is not checked; only the write's status decides the result.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    const std::string text = XmlPropText(*FRoot);
    const TFileStatus st =
        WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!st.Ok())
        return {TXmlPropError::WriteFailed, QString::fromStdString(st.Detail)};
    FModified = false;
    return {};
}

} // namespace vm
