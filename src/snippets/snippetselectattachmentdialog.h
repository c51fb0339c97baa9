#pragma once

#include "travik_export.h"

#include "halvex/simplestringlisteditor.h"

#include <QDialog>

namespace Travik
{
class SnippetSelectAttachmentWidget;

/**
 * The list editor of a snippet's attachments: files are added through the
 * file chooser, removed, or renamed (possibly with composer variables).
 */
class TRAVIK_EXPORT SnippetSelectorWidget : public Halvex::SimpleStringListEditor
{
    Q_OBJECT
public:
    explicit SnippetSelectorWidget(QWidget *parent = nullptr);
    ~SnippetSelectorWidget() override;

    void addFileEntries() override;
    // The entry's new file name; the text unchanged when the user cancels,
    // so that a cancelled question never alters the entry.
    QString customizeEntry(QWidget *parent, const QString &text) override;
};

class TRAVIK_EXPORT SnippetSelectAttachmentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SnippetSelectAttachmentWidget(QWidget *parent = nullptr);
    ~SnippetSelectAttachmentWidget() override;

    void setAttachments(const QStringList &lst);
    QStringList attachments() const;

private:
    SnippetSelectorWidget *const mEditor;
};

/**
 * Edits the attachment list of a snippet; the caller reads it back only when
 * the dialog was accepted. Keeps its size in the state configuration.
 */
class TRAVIK_EXPORT SnippetSelectAttachmentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SnippetSelectAttachmentDialog(QWidget *parent = nullptr);
    ~SnippetSelectAttachmentDialog() override;

    void setAttachments(const QStringList &lst);
    QStringList attachments() const;

private:
    SnippetSelectAttachmentWidget *const mAttachmentWidget;
};
}
