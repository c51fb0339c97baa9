#pragma once

#include "zviowidgets/zviowidgets_export.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

class QFileDialog;
class QLineEdit;
class QToolButton;

// A line edit for a file path or URL with a button that opens a file dialog.
//
// The dialog is created on first use and opened window-modal without a nested
// event loop; a chosen file replaces the text. openFileDialog() is emitted
// just before the dialog is shown, so that the owner can configure it.
class ZVIOWIDGETS_EXPORT ZvUrlRequester : public QWidget
{
    Q_OBJECT
public:
    explicit ZvUrlRequester(QWidget *parent = nullptr);
    explicit ZvUrlRequester(const QUrl &url, QWidget *parent = nullptr);
    ~ZvUrlRequester() override;

    // A local file shows as its path, anything else as the URL text.
    void setUrl(const QUrl &url);
    // The text as URL: a path (absolute or not) becomes a local-file URL.
    QUrl url() const;
    QString text() const;
    void setText(const QString &text);
    void clear();

    QLineEdit *lineEdit() const;
    QToolButton *button() const;
    // The file dialog, created when first asked for.
    QFileDialog *fileDialog() const;

    void setMimeTypeFilters(const QStringList &mimeTypes);
    QStringList mimeTypeFilters() const;
    void setNameFilter(const QString &filter);
    void setStartDir(const QUrl &startDir);
    QUrl startDir() const;

Q_SIGNALS:
    void textChanged(const QString &text);
    void urlSelected(const QUrl &url);
    void openFileDialog(ZvUrlRequester *requester);

private:
    void openDialog();

    QLineEdit *m_lineEdit = nullptr;
    QToolButton *m_button = nullptr;
    mutable QFileDialog *m_dialog = nullptr;
    QStringList m_mimeTypeFilters;
    QString m_nameFilter;
    QUrl m_startDir;
};
