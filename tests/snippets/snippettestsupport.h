#pragma once

#include "snippets/snippetdialog.h"
#include "snippets/snippetdialogs_p.h"
#include "snippets/snippetsmodel.h"
#include "snippets/snippetsmodel_p.h"

#include "zvwidgets/zvinputdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QQueue>
#include <QStandardPaths>
#include <QTest>

#include <functional>

// What the snippet tests share: the default snippet file, the open modeless
// dialogs, and a scripted answerer for the modal ones.
namespace SnippetTest
{
// The model as text, one line per row: "G name" for a group, "  S name|text|
// shortcut|keyword|subject|to|cc|bcc|attachment" for a snippet.
inline QStringList dump(const Travik::SnippetsModel &model)
{
    using Travik::SnippetsModel;
    QStringList lines;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex group = model.index(i, 0);
        lines << QStringLiteral("G ") + group.data(SnippetsModel::NameRole).toString();
        for (int j = 0; j < model.rowCount(group); ++j) {
            const QModelIndex s = model.index(j, 0, group);
            QStringList fields;
            for (int role = SnippetsModel::NameRole; role <= SnippetsModel::AttachmentRole; ++role) {
                fields << s.data(role).toString();
            }
            lines << QStringLiteral("  S ") + fields.join(u'|');
        }
    }
    return lines;
}

inline QString defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quelbysnippetrc");
}

inline QByteArray defaultFileContent()
{
    QFile f(defaultFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh shared model over a missing default file.
inline void resetSnippets()
{
    QFile::remove(defaultFile());
    Travik::resetSnippetsModelForTests();
}

// The visible windows of that type, oldest first.
template<typename T>
QList<T *> openWindows()
{
    QList<T *> result;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *typed = qobject_cast<T *>(window); typed && typed->isVisible()) {
            result.append(typed);
        }
    }
    return result;
}

inline QPushButton *okButton(QDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// Clicks OK (which does nothing while it is disabled) and lets deferred
// deletions run.
inline void clickOk(QDialog *dialog)
{
    okButton(dialog)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers modal dialogs from a queue of handlers while it lives; a dialog
// without a handler is rejected. Records every dialog's window title.
class DialogAnswerer
{
public:
    using Handler = std::function<int(QDialog *)>;

    DialogAnswerer()
    {
        m_previous = ZvDialogRunner::setHandler([this](QDialog *dialog) {
            m_titles.append(dialog->windowTitle());
            if (m_handlers.isEmpty()) {
                return int(QDialog::Rejected);
            }
            return m_handlers.dequeue()(dialog);
        });
    }
    ~DialogAnswerer()
    {
        ZvDialogRunner::setHandler(m_previous);
    }
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;

    void queue(const Handler &handler)
    {
        m_handlers.enqueue(handler);
    }
    // Clicks the dialog's OK button and reports its result.
    static int pressOk(QDialog *dialog)
    {
        okButton(dialog)->click();
        return dialog->result();
    }
    const QStringList &titles() const
    {
        return m_titles;
    }
    qsizetype pending() const
    {
        return m_handlers.size();
    }

private:
    QQueue<Handler> m_handlers;
    QStringList m_titles;
    ZvDialogRunner::Function m_previous;
};
}
