#pragma once

#include "drafna/convertsnippetvariablesutil.h"
#include "drafna/drafna_export.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Drafna
{
// The composer's menu of snippet variables, to hang under a button. The full
// form groups every variable in submenus; the attachment-file-name form
// (onlyMenuForCustomizeAttachmentFileName) offers only the date and time
// variables, the ones that make sense in a file name. Choosing an entry
// emits insertVariable; the caller inserts the variable's text.
class DRAFNA_EXPORT ConvertSnippetVariableMenu : public QObject
{
    Q_OBJECT
public:
    ConvertSnippetVariableMenu(bool onlyMenuForCustomizeAttachmentFileName, QWidget *parentWidget,
                               QObject *parent = nullptr);
    ~ConvertSnippetVariableMenu() override;

    QMenu *menu() const;

Q_SIGNALS:
    void insertVariable(Drafna::ConvertSnippetVariablesUtil::VariableType variable);

private:
    void addEntry(QMenu *menu, const QString &text, ConvertSnippetVariablesUtil::VariableType variable);
    QPointer<QMenu> m_menu;
};
}
