#pragma once

#include "halvex/halvex_export.h"

#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace Halvex
{
// A list of strings with buttons beside it. Only the add, remove and custom
// buttons are built here (the ones the library asks for); the other codes are
// accepted and ignored. Subclasses give the add and custom buttons their
// meaning by overriding addFileEntries() and customizeEntry().
class HALVEX_EXPORT SimpleStringListEditor : public QWidget
{
    Q_OBJECT
public:
    enum ButtonCode {
        None = 0x00,
        Add = 0x01,
        Remove = 0x02,
        Modify = 0x04,
        Up = 0x08,
        Down = 0x10,
        Custom = 0x20,
        All = Add | Remove | Modify | Up | Down,
        Unsorted = Add | Remove | Modify,
    };
    Q_DECLARE_FLAGS(ButtonCodes, ButtonCode)

    // Empty labels give the buttons their usual texts.
    explicit SimpleStringListEditor(QWidget *parent = nullptr, ButtonCodes buttons = Unsorted,
                                    const QString &addLabel = QString(), const QString &removeLabel = QString(),
                                    const QString &modifyLabel = QString(), const QString &addDialogLabel = QString());
    ~SimpleStringListEditor() override;

    void setStringList(const QStringList &strings);
    void appendStringList(const QStringList &strings);
    QStringList stringList() const;

    // The question asked before the selected entries are removed; without
    // one they are removed at once.
    void setRemoveDialogLabel(const QString &label);

    QListWidget *listWidget() const;
    QPushButton *button(ButtonCode code) const;

Q_SIGNALS:
    void changed();

protected:
    // The add button: asks for one entry and appends it.
    virtual void addFileEntries();
    // The custom button, for the current entry: returns its new text. An empty
    // text (a cancelled question) leaves the entry as it was.
    virtual QString customizeEntry(QWidget *parent, const QString &text);

private:
    void removeSelected();
    void customizeCurrent();
    void updateButtons();

    QListWidget *m_list;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_custom = nullptr;
    QString m_removeDialogLabel;
    QString m_addDialogLabel;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Halvex::SimpleStringListEditor::ButtonCodes)
