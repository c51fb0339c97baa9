#pragma once

#include "zvwidgets/zvwidgets_export.h"

// Message boxes.
//
// Every call builds a Request and hands it to one process-wide handler. The
// default handler shows a modal dialog (or, without a QApplication, writes the
// text as a warning and answers the safe choice: Ok, SecondaryAction or
// Cancel). Tests replace the handler with setHandler() to answer with a
// scripted reply and to record what was asked; see
// tests/support/messageboxrecorder.h.
//
// "Don't ask again": with a non-empty name the box offers a check box. When
// the user ticks it, the answer is kept in the application's default
// configuration, group "Notification Messages", key = the name: "false" for
// information, error and continue/cancel boxes (the box is not shown again;
// a continue/cancel box then answers Continue), "PrimaryAction" or
// "SecondaryAction" for two-action questions (answered so from then on). A
// kept answer skips the handler altogether.

#include "zvwidgets/zvguiitem.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ZvMessageBox
{
enum ButtonCode {
    Ok = 1,
    Cancel = 2,
    PrimaryAction = 3,
    SecondaryAction = 4,
    Continue = 5,
};

enum Option {
    Notify = 1,      // the box is an event the desktop may announce
    AllowLink = 2,   // links in the text may be opened
    Dangerous = 4,   // the safe button (Cancel / secondary) is the default
    WindowModal = 8, // modal to the parent window only
};
Q_DECLARE_FLAGS(Options, Option)

enum DialogType {
    Information,
    InformationList,
    Error,
    QuestionTwoActions,
    WarningContinueCancel,
};

struct ZVWIDGETS_EXPORT Request {
    DialogType type = Information;
    QWidget *parent = nullptr;
    QString text;
    QString title;
    QStringList list;        // informationList only
    ZvGuiItem primaryButton; // questionTwoActions / warningContinueCancel
    ZvGuiItem secondaryButton;
    QString dontAskAgainName;
    Options options;
};

struct ZVWIDGETS_EXPORT Reply {
    Reply(ButtonCode button = Ok, bool dontAskAgain = false)
        : button(button)
        , dontAskAgain(dontAskAgain)
    {
    }
    ButtonCode button;
    bool dontAskAgain; // the "don't ask again" box was ticked
};

using Handler = std::function<Reply(const Request &)>;

// Installs a handler for every later box and returns the previous one. An
// empty handler restores the interactive default. Use from the GUI thread
// only.
ZVWIDGETS_EXPORT Handler setHandler(Handler handler);

ZVWIDGETS_EXPORT void error(QWidget *parent, const QString &text, const QString &title = QString(), Options options = Notify);
ZVWIDGETS_EXPORT void information(QWidget *parent, const QString &text, const QString &title = QString(),
                 const QString &dontShowAgainName = QString(), Options options = Notify);
ZVWIDGETS_EXPORT void informationList(QWidget *parent, const QString &text, const QStringList &strlist, const QString &title = QString(),
                     const QString &dontShowAgainName = QString(), Options options = Notify);
// Returns PrimaryAction or SecondaryAction.
ZVWIDGETS_EXPORT ButtonCode questionTwoActions(QWidget *parent, const QString &text, const QString &title, const ZvGuiItem &primaryAction,
                              const ZvGuiItem &secondaryAction, const QString &dontAskAgainName = QString(),
                              Options options = Notify);
// Returns Continue or Cancel.
ZVWIDGETS_EXPORT ButtonCode warningContinueCancel(QWidget *parent, const QString &text, const QString &title = QString(),
                                 const ZvGuiItem &buttonContinue = ZvStandardGuiItem::cont(),
                                 const ZvGuiItem &buttonCancel = ZvStandardGuiItem::cancel(),
                                 const QString &dontAskAgainName = QString(), Options options = Notify);
}

Q_DECLARE_OPERATORS_FOR_FLAGS(ZvMessageBox::Options)
