#pragma once

#include "halvex/halvex_export.h"

#include <QByteArray>
#include <QComboBox>
#include <QString>

namespace Halvex
{
// What a groupware folder on an IMAP server holds, and the folder
// annotations that say so. Folders of plain mail carry no annotation; the
// other kinds are named by a short groupware name ("event", "task", ...).
class HALVEX_EXPORT CollectionTypeUtil
{
public:
    enum FolderContentsType {
        ContentsTypeMail = 0,
        ContentsTypeCalendar,
        ContentsTypeContact,
        ContentsTypeNote,
        ContentsTypeTask,
        ContentsTypeJournal,
        ContentsTypeConfiguration,
        ContentsTypeFreebusy,
        ContentsTypeFile,
        ContentsTypeLast = ContentsTypeFile,
    };

    // Who gets alarms and free/busy times of a calendar or task folder.
    enum IncidencesFor {
        IncForNobody = 0,
        IncForAdmins,
        IncForReaders,
    };

    // Annotation keys.
    static QByteArray kolabFolderType();
    static QByteArray kolabIncidencesFor();
    static QByteArray kolabSharedSeen();

    // The groupware name of a kind ("mail", "event", ...); empty for values
    // out of range. Names may carry a sub-type after a dot ("event.default").
    static QByteArray kolabNameFromType(FolderContentsType type);
    static FolderContentsType typeFromKolabName(const QByteArray &name);
    // The translated name the content-type combo shows for a groupware name.
    static QString typeNameFromKolabType(const QByteArray &name);
    // Kind of a translated name as the combo shows it; mail for unknown text.
    static FolderContentsType contentsTypeFromString(const QString &name);
    static QString folderContentDescription(FolderContentsType type);
    static QString iconNameFromContentsType(FolderContentsType type);

    static QString incidencesForToString(IncidencesFor type);
    // Nobody for unknown text.
    static IncidencesFor incidencesForFromString(const QString &text);
};

// The folder's content kinds, in FolderContentsType order.
class HALVEX_EXPORT ContentTypeWidget : public QComboBox
{
    Q_OBJECT
public:
    explicit ContentTypeWidget(QWidget *parent = nullptr);
    // Makes the entry with that text current; unknown text changes nothing.
    void setCurrentItem(const QString &name);
    static QString labelName();
};

// The IncidencesFor choices, in their order.
class HALVEX_EXPORT IncidencesForWidget : public QComboBox
{
    Q_OBJECT
public:
    explicit IncidencesForWidget(QWidget *parent = nullptr);
    static QString labelName();
};
}
