#pragma once

#include "travik_export.h"

#include <QDialog>

class QLineEdit;

namespace Drafna
{
class ConvertSnippetVariableMenu;
}

namespace Travik
{
/**
 * Edits the file name under which a snippet's attachment is attached; the
 * name may hold composer variables, offered by the "Insert Variables" menu.
 */
class TRAVIK_EXPORT SnippetCustomFileAttachmentNameWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SnippetCustomFileAttachmentNameWidget(QWidget *parent = nullptr);
    ~SnippetCustomFileAttachmentNameWidget() override;

    void setText(const QString &str);
    QString text() const;

private:
    QLineEdit *const mLineEdit;
    Drafna::ConvertSnippetVariableMenu *mConvertMenu = nullptr;
};

class TRAVIK_EXPORT SnippetCustomFileAttachmentNameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SnippetCustomFileAttachmentNameDialog(QWidget *parent = nullptr);
    ~SnippetCustomFileAttachmentNameDialog() override;

    void setText(const QString &str);
    QString text() const;

private:
    SnippetCustomFileAttachmentNameWidget *const mCustomWidget;
};
}
