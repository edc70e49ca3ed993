#pragma once
// The recent-files menu component: keeps the last opened project paths in an INI file
// (section "Global": "MaxRecent", "Count", "File%d") and lists them under a menu, newest first.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

namespace vm {

class TMRUMenuManager : public QObject {
    Q_OBJECT
  public:
    explicit TMRUMenuManager(QObject* owner);
    /// Writes the list into its file.
    ~TMRUMenuManager() override;

    /// Setting it creates the file's folder when missing and loads the list from the file.
    void SetIniFileName(const std::filesystem::path& path);
    /// The menu under which the entries are listed (borrowed).
    void SetMIRecent(QMenu* menu);
    void SetMaxRecent(int n);
    int MaxRecent() const { return FMaxRecent; }

    int MaxItemLength = 128;             ///< longer paths are shortened in the middle
    QString MenuCaptionMask = "(%d) %s"; ///< entry number, then the path
    /// Raised when the user picks an entry: (sender, path).
    std::function<void(QObject*, const QString&)> OnRecent;

    /// Puts `fileName` at the top of the list (once), dropping the oldest beyond the maximum.
    void AddToRecent(const QString& fileName);
    const QStringList& Recent() const { return FFiles; }
    /// Writes the list now, after reading the file again: another instance may have written its
    /// own since, and its entries stay after the ones this instance added (the menu then shows
    /// the merged list). False when the file could not be written.
    bool SaveList();
    /// The menu caption of entry `index` (0-based).
    QString Caption(int index) const;

  private:
    void RebuildMenu();

    std::filesystem::path FIniFileName;
    QPointer<QMenu> FMenu; // borrowed; may go before this object (the window's children)
    QStringList FFiles;
    QStringList FAdded;  ///< added by this instance, newest first
    QStringList FLoaded; ///< as read from the file
    int FMaxRecent = 5;
};

} // namespace vm
