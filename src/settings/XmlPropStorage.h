#pragma once
// Per-user storage of control properties in one XML file, in the toolkit's property-storage
// layout: root element "CONFIG", then one nested element per owner in the owner chain (for
// example TApplication / PrintPreviewForm / PageSetupForm), then one element per component
// whose attributes are its stored properties:
//
//   <CONFIG><TApplication><PrintPreviewForm><PageSetupForm>
//     <LeftEdit Text="2"/> <CentBut Checked="True"/> ...
//   </PageSetupForm></PrintPreviewForm></TApplication></CONFIG>
//
// Elements of other owners in the same file are kept as they are. A missing, damaged or hostile
// file reads as empty (every caller then keeps its defaults). A file that exists but cannot be
// read as ours (no regular file, too large, not well-formed, not in this layout) is left alone:
// Save then writes nothing and says so, rather than replacing it with a partial copy. Reading goes
// through the program's one read check and the standard-C++ tree of XmlPropTree.h; a save
// replaces the file whole through the program's one safe replacement (AtomicFile.h).

#include "settings/XmlPropTree.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vm {

enum class TXmlPropError {
    None,
    Missing,  ///< no file yet, or an empty one (not an error for a caller that keeps defaults)
    TooLarge, ///< larger than kMaxXmlPropFileBytes, not read
    Unreadable,
    Malformed, ///< not well-formed XML, too deep, not in the storage layout, or the root is not CONFIG
    WriteFailed,
    LeftAlone, ///< Save wrote nothing: the file could not be read as ours when it was loaded
};

struct [[nodiscard]] TXmlPropResult {
    TXmlPropError Error = TXmlPropError::None;
    /// Path and reason (line and column for malformed XML); for WriteFailed and LeftAlone a
    /// sentence fit to be shown to the user as it is.
    QString Detail;
    bool Ok() const { return Error == TXmlPropError::None; }
};

/// A stored settings file larger than this is damaged or hostile: 1 MiB.
inline constexpr qint64 kMaxXmlPropFileBytes = 1 << 20;
/// Elements nested deeper than this make the file malformed.
inline constexpr int kMaxXmlPropDepth = 64;

class TXmlPropStorage {
  public:
    /// `file` is the storage file's full path; `ownerChain` names the sections from the
    /// outermost owner in, e.g. {"TApplication", "PrintPreviewForm", "PageSetupForm"}.
    TXmlPropStorage(QString file, QStringList ownerChain);
    ~TXmlPropStorage();
    TXmlPropStorage(const TXmlPropStorage&) = delete;
    TXmlPropStorage& operator=(const TXmlPropStorage&) = delete;

    /// Reads the file. On any failure the storage is empty and the result says why; a failure
    /// other than Missing also makes the next Save leave the file alone.
    TXmlPropResult Load();

    /// The stored value, or `def` when the component or the property is absent.
    QString ReadString(const QString& component, const QString& property, const QString& def) const;
    bool ReadBool(const QString& component, const QString& property, bool def) const;
    /// Whether a value is stored.
    bool Has(const QString& component, const QString& property) const;

    /// Sets a value; marks the storage modified only when the value differs from the stored one.
    /// Component and property names must be XML names (letters, digits, '_', '.', '-').
    void WriteString(const QString& component, const QString& property, const QString& value);
    void WriteBool(const QString& component, const QString& property, bool value);

    bool Modified() const { return FModified; }
    const QString& FileName() const { return FFile; }

    /// Writes the whole file (other owners' sections as loaded, and this owner's values) through
    /// the safe replacement, creating the folder when missing. Clears Modified on success. After a
    /// Load that could not read an existing file, writes nothing and returns LeftAlone.
    TXmlPropResult Save();
    /// Save only when Modified; ok when nothing needed writing.
    TXmlPropResult SaveIfModified() { return FModified ? Save() : TXmlPropResult{}; }

  private:
    TXmlNode* Section(bool create);
    const TXmlNode* Section() const;

    QString FFile;
    QStringList FChain;
    std::unique_ptr<TXmlNode> FRoot; ///< the CONFIG element
    bool FModified = false;
    TXmlPropResult FLoadRefusal; ///< why the file on disk is not ours; None when it is or is missing
};

} // namespace vm
