#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QComboBox>
#include <QObject>
#include <QStringList>

class QCompleter;
class QStringListModel;

// The list of texts an editable combo box completes typed text from, and
// whether it ignores case while doing so.
class ZVWIDGETS_EXPORT ZvCompletion : public QObject
{
    Q_OBJECT
public:
    enum CompletionMode {
        NoCompletion,
        // The rest of the first match is filled in, selected.
        InlineCompletion,
        // Matches are listed in a pop-up when asked for.
        PopupCompletion,
        // Matches are listed in a pop-up while typing.
        PopupAutoCompletion,
    };

    explicit ZvCompletion(QObject *parent = nullptr);
    ~ZvCompletion() override;

    QStringList items() const;
    void setItems(const QStringList &items);
    void clear();
    bool ignoreCase() const;
    void setIgnoreCase(bool ignore);

Q_SIGNALS:
    void changed();

private:
    QStringList m_items;
    bool m_ignoreCase = false;
};

// A combo box whose typed text is completed from its completion object rather
// than from its own entries, so that completion can ignore case and list
// texts that are not entries.
class ZVWIDGETS_EXPORT ZvComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZvComboBox(QWidget *parent = nullptr);
    explicit ZvComboBox(bool editable, QWidget *parent = nullptr);
    ~ZvComboBox() override;

    // Created on first use, owned by the combo.
    ZvCompletion *completionObject();
    ZvCompletion::CompletionMode completionMode() const;
    // Takes effect on the current line edit; call again after replacing it.
    void setCompletionMode(ZvCompletion::CompletionMode mode);

private:
    void applyCompletion();

    ZvCompletion *m_completion = nullptr;
    QStringListModel *m_completionModel = nullptr;
    ZvCompletion::CompletionMode m_mode = ZvCompletion::NoCompletion;
};
