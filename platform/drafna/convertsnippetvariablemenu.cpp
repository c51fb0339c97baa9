/*
 * Builds the whole menu in the constructor and turns a click on an entry into insertVariable with
 * that entry's variable. Each entry goes through addEntry(), which ties the action to its enum
 * value.
 */
#include "drafna/convertsnippetvariablemenu.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QMenu>

using namespace Drafna::ConvertSnippetVariablesUtil;

namespace Drafna
{
ConvertSnippetVariableMenu::ConvertSnippetVariableMenu(bool onlyMenuForCustomizeAttachmentFileName,
                                                       QWidget *parentWidget, QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu(parentWidget))
{
    // In the file name form this is the top menu itself, so the date entries appear directly in it
    // instead of in a submenu.
    QMenu *dateTime = onlyMenuForCustomizeAttachmentFileName ? m_menu.data() : m_menu->addMenu(zvTr("Date and Time"));
    addEntry(dateTime, zvTr("Current Date"), CurrentDate);
    addEntry(dateTime, zvTr("Current Time"), CurrentTime);
    addEntry(dateTime, zvTr("Year"), Year);
    addEntry(dateTime, zvTr("Month"), Month);
    addEntry(dateTime, zvTr("Day"), Day);
    if (onlyMenuForCustomizeAttachmentFileName) {
        return;
    }
    QMenu *message = m_menu->addMenu(zvTr("Message"));
    addEntry(message, zvTr("Subject"), Subject);
    addEntry(message, zvTr("To"), To);
    addEntry(message, zvTr("Cc"), Cc);
    QMenu *sender = m_menu->addMenu(zvTr("Sender"));
    addEntry(sender, zvTr("Name"), FromName);
    addEntry(sender, zvTr("Email Address"), FromEmail);
    addEntry(sender, zvTr("Full Name"), FullName);
    addEntry(sender, zvTr("First Name"), FirstName);
    addEntry(sender, zvTr("Last Name"), LastName);
}

// The menu belongs to the parent widget, which may outlive this object or go
// first; with no parent widget it would leak, so it goes with this object then.
ConvertSnippetVariableMenu::~ConvertSnippetVariableMenu()
{
    // The QPointer is null once the parent widget has deleted the menu, which rules out a second
    // delete.
    if (m_menu && !m_menu->parent()) {
        delete m_menu;
    }
}

QMenu *ConvertSnippetVariableMenu::menu() const
{
    // Null after the parent widget has taken the menu with it.
    return m_menu;
}

void ConvertSnippetVariableMenu::addEntry(QMenu *menu, const QString &text, VariableType variable)
{
    QAction *action = menu->addAction(text);
    // With this object as context the connection ends when it is destroyed, so a menu that lives
    // on cannot call into it.
    connect(action, &QAction::triggered, this, [this, variable] {
        Q_EMIT insertVariable(variable);
    });
}
}
