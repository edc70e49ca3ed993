#pragma once
// Answers message boxes and file dialogs from a script, and records what was asked.

#include "ui/UserPrompts.h"

#include <QGuiApplication>
#include <QString>
#include <deque>
#include <vector>

namespace vm::test {

class ScriptedPrompts final : public IUserPrompts {
  public:
    struct Asked {
        QString caption, text;
        TPromptIcon icon;
        TPromptButtons buttons;
    };

    ScriptedPrompts() { SetPrompts(this); }
    ~ScriptedPrompts() override { SetPrompts(nullptr); }

    std::deque<TPromptResult> answers; ///< next answers to message boxes (Ok when empty)
    std::deque<QString> files;         ///< next answers to file dialogs ("" = cancel)
    std::vector<Asked> asked;
    std::vector<QString> fileCaptions;
    QString lastSaveFilters;
    QString lastDefaultSuffix;
    QString selectFilter;              ///< filter reported as chosen in a save dialog (if not empty)
    bool busyCursorOverDialog = false; ///< a file dialog was shown under the busy cursor

    TPromptResult Message(QWidget*, const QString& caption, const QString& text, TPromptIcon icon,
                          TPromptButtons buttons) override
    {
        asked.push_back({caption, text, icon, buttons});
        if (answers.empty())
            return TPromptResult::Ok;
        const TPromptResult r = answers.front();
        answers.pop_front();
        return r;
    }
    QString OpenFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        return NextFile(caption);
    }
    /// Adds the suffix as the real dialog does; the question about an existing file is the
    /// dialog's own, so a scripted answer names the file to be written.
    QString SaveFileName(QWidget*, const QString& caption, const QString&, const QString& filters,
                         QString* selectedFilter, const QString& defaultSuffix) override
    {
        lastSaveFilters = filters;
        lastDefaultSuffix = defaultSuffix;
        if (selectedFilter && !selectFilter.isEmpty())
            *selectedFilter = selectFilter;
        const QString chosen = selectedFilter ? *selectedFilter : filters.section(QStringLiteral(";;"), 0, 0);
        return WithDefaultSuffix(NextFile(caption),
                                 defaultSuffix.isEmpty() ? QString() : SaveSuffixFor(chosen, defaultSuffix));
    }

  private:
    QString NextFile(const QString& caption)
    {
        fileCaptions.push_back(caption);
        busyCursorOverDialog = busyCursorOverDialog || QGuiApplication::overrideCursor() != nullptr;
        if (files.empty())
            return {};
        const QString f = files.front();
        files.pop_front();
        return f;
    }
};

} // namespace vm::test
